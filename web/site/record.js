// Recording what the page plays: the picture at its own size (a canvas the
// screen draws beside its own while the recording runs, draw.js) and the
// sound the page sends to its speakers, as one WebM file offered for
// download.  The button starts and stops it; a run's end stops it too.
'use strict';
/* exported bbsRecorder */

// `screen` is the page's (bbsScreen); `button` toggles; `audioNode(on)`
// gives the node all sound passes through (or null with no sound) and keeps
// the sound running while `on`, as a recording needs its clock; `offer(name,
// blob)` hands the file on.
function bbsRecorder(screen, button, audioNode, offer) {
  let recorder = null;
  let audioOut = null;
  const type = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'].find(
    (t) => window.MediaRecorder && MediaRecorder.isTypeSupported(t),
  );
  if (!type || !HTMLCanvasElement.prototype.captureStream) {
    button.disabled = true;
    button.title = 'This browser cannot record a canvas';
  }
  function start() {
    const stream = screen.recording(true).captureStream(30);
    const node = audioNode(true);
    if (node) {
      audioOut = node.context.createMediaStreamDestination();
      node.connect(audioOut);
      for (const track of audioOut.stream.getAudioTracks()) stream.addTrack(track);
    }
    const chunks = [];
    recorder = new MediaRecorder(stream, { mimeType: type });
    recorder.ondataavailable = (e) => {
      if (e.data.size) chunks.push(e.data);
    };
    recorder.onstop = () => {
      for (const track of stream.getTracks()) track.stop();
      screen.recording(false);
      if (audioOut) node.disconnect(audioOut);
      audioNode(false);
      audioOut = null;
      const stamp = new Date().toISOString().slice(0, 19).replace(/[:T]/g, '-');
      offer(`intro-${stamp}.webm`, new Blob(chunks, { type: 'video/webm' }));
    };
    recorder.start(1000);
    button.textContent = 'Stop recording';
  }
  function stop() {
    if (!recorder) return;
    recorder.stop();
    recorder = null;
    button.textContent = 'Record';
  }
  button.addEventListener('click', () => {
    button.blur();
    if (recorder) stop();
    else start();
  });
  return { stop, recording: () => recorder !== null };
}
