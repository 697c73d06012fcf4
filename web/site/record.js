// Recording what the page plays: the canvas's frames and the sound the page
// sends to its speakers, as one WebM file offered for download.  The button
// starts and stops it; a run's end stops it too.
'use strict';
/* exported bbsRecorder */

// `button` toggles; `audioNode()` gives the node all sound passes through
// (or null before sound has started); `offer(name, blob)` hands the file on.
function bbsRecorder(canvas, button, audioNode, offer) {
  let recorder = null;
  let audioOut = null;
  const type = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'].find(
    (t) => window.MediaRecorder && MediaRecorder.isTypeSupported(t),
  );
  if (!type || !canvas.captureStream) {
    button.disabled = true;
    button.title = 'This browser cannot record a canvas';
  }
  function start() {
    const stream = canvas.captureStream(30);
    const node = audioNode();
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
      if (audioOut) node.disconnect(audioOut);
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
