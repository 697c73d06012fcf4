// The page around one program: the canvas, the keyboard, Web Audio, the
// downloads, the end line and "run again".  The module (NAME.js, built by
// emscripten) calls back through the object `bbs` it is given
// (hosts/web/library.js).  window.bbsRun tells tests and benchmarks what
// happened: frames shown, samples played, exit code, files offered.
'use strict';
/* exported bbsPage */

// How long the page waits for a block named by ?block=URL.
const blockDeadlineMs = 15000;

function bbsPage(name, options) {
  options = options || {};
  const params = new URLSearchParams(location.search);
  const keyScript = params.get('keys');
  const canvas = document.getElementById('canvas');
  const context2d = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const fileList = document.getElementById('files');
  const files = new Map(); // name -> { bytes, url }; kept over runs
  let module = null; // the running program's module
  let image = null;
  let audioContext = null;
  let block = null; // intro: the block bytes to play instead of the built-in show

  const run = (window.bbsRun = { name, runs: 0 });

  function resetRun() {
    Object.assign(run, {
      started: performance.now(),
      firstFrameMs: null,
      frames: 0,
      frameMs: 0,
      samples: 0,
      samplesPlayed: 0,
      keysQueued: 0,
      waitingForKey: false,
      exitCode: null,
      endLine: '',
      finished: false,
    });
  }

  // --- sound ---
  let audio = null; // { rate, next, wallNext, sources }
  function startAudioContext() {
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    if (!audioContext) {
      try {
        audioContext = new AC({ sampleRate: 10000, latencyHint: 'interactive' });
      } catch {
        audioContext = new AC(); // buffers at the kit's rate are resampled
      }
    }
    if (audioContext.state === 'suspended') audioContext.resume();
  }
  const playing = () => audioContext && audioContext.state === 'running';

  // --- the module's calls ---
  function makeBbs() {
    return {
      alive: true, // false once a new run has replaced this one: it then sleeps for ever
      show(pixels, width, height, renderMs) {
        if (!this.alive) return;
        const t0 = performance.now();
        if (canvas.width !== width || canvas.height !== height || !image) {
          canvas.width = width;
          canvas.height = height;
          image = context2d.createImageData(width, height);
        }
        image.data.set(pixels);
        context2d.putImageData(image, 0, 0);
        run.frames++;
        run.frameMs += renderMs + performance.now() - t0; // rendering and drawing
        if (run.firstFrameMs === null) {
          run.firstFrameMs = performance.now() - run.started;
          run.firstFrameSinceLoadMs = performance.now(); // since the navigation began
        }
      },
      sleep(ms, wakeOnInput, wakeUp) {
        if (!this.alive) return;
        let done = false;
        const fire = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          if (this.waker === fire) this.waker = null;
          run.waitingForKey = false;
          wakeUp();
        };
        const timer = setTimeout(fire, ms);
        this.waker = wakeOnInput ? fire : null;
        run.waitingForKey = wakeOnInput;
      },
      waker: null,
      audioStart(rate) {
        if (!(window.AudioContext || window.webkitAudioContext)) return false;
        audio = { rate, next: 0, wallNext: performance.now(), sources: [] };
        return true;
      },
      audioStop() {
        if (!audio) return;
        for (const s of audio.sources) s.stop();
        audio = null;
      },
      audioQueuedMs() {
        if (!audio) return 0;
        if (playing()) return Math.max(0, (audio.next - audioContext.currentTime) * 1000);
        return Math.max(0, audio.wallNext - performance.now());
      },
      audioQueue(samples) {
        if (!audio || !this.alive) return;
        run.samples += samples.length;
        const seconds = samples.length / audio.rate;
        if (!playing()) {
          // No sound allowed yet: the samples due are dropped at their pace.
          audio.wallNext = Math.max(audio.wallNext, performance.now()) + seconds * 1000;
          return;
        }
        const buffer = audioContext.createBuffer(1, samples.length, audio.rate);
        const data = buffer.getChannelData(0);
        for (let i = 0; i < samples.length; i++) data[i] = samples[i] / 32768;
        const source = audioContext.createBufferSource();
        source.buffer = buffer;
        source.connect(audioContext.destination);
        const at = Math.max(audio.next, audioContext.currentTime + 0.02);
        source.start(at);
        audio.next = at + seconds;
        audio.sources.push(source);
        source.onended = () => {
          if (audio) audio.sources = audio.sources.filter((s) => s !== source);
        };
        run.samplesPlayed += samples.length;
      },
      inputQueued(keys) {
        if (this.alive) run.keysQueued = keys;
      },
      fileClosed(fileName, bytes) {
        offerFile(fileName, bytes.slice());
      },
      fileRenamed(from, to, bytes) {
        if (!files.has(from)) return; // not a file the program wrote
        URL.revokeObjectURL(files.get(from).url);
        files.delete(from);
        offerFile(to, bytes.slice());
      },
      finished(code, line, programMs) {
        run.exitCode = code;
        run.programMs = programMs;
        run.wallMs = performance.now() - run.started;
        run.endLine = line;
        run.finished = true;
        status.textContent = line;
        again.hidden = false;
      },
    };
  }

  // --- downloads ---
  function offerFile(fileName, bytes) {
    const old = files.get(fileName);
    if (old) URL.revokeObjectURL(old.url);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    files.set(fileName, { bytes, url });
    showFiles();
  }
  function showFiles() {
    fileList.textContent = '';
    for (const [n, f] of files) {
      const li = document.createElement('li');
      const a = document.createElement('a');
      a.href = f.url;
      a.download = n;
      a.textContent = n;
      li.append(a, ` (${f.bytes.length.toLocaleString('en')} bytes)`);
      fileList.append(li);
    }
    document.getElementById('downloads').hidden = false;
  }
  run.fileBytes = (fileName) => {
    const f = files.get(fileName);
    return f ? Array.from(f.bytes) : null;
  };

  // --- keys ---
  function writeEventText(strings) {
    const buffer = module._bbs_event_buffer();
    const size = module._bbs_event_buffer_size();
    let at = 0;
    for (const s of strings) at += module.stringToUTF8(s, buffer + at, size - at) + 1;
  }
  function wake() {
    const b = module && module.bbs;
    if (b && b.waker) Promise.resolve().then(b.waker);
  }
  function sendKey(code, key, e) {
    if (!module || run.finished) return false;
    const mods =
      (e && e.ctrlKey ? 1 : 0) |
      (e && e.altKey && !e.getModifierState?.('AltGraph') ? 2 : 0) |
      (e && e.shiftKey ? 4 : 0) |
      (!e || e.getModifierState?.('NumLock') !== false ? 8 : 0);
    writeEventText([code, key]);
    const taken = module._bbs_key(mods) !== 0;
    if (taken) {
      run.waitingForKey = false;
      run.keysQueued++;
      wake();
    }
    return taken;
  }
  function sendText(text) {
    if (!module || run.finished || !text) return;
    writeEventText([text]);
    module._bbs_text();
    run.waitingForKey = false;
    run.keysQueued++;
    wake();
  }
  function toggleFullscreen() {
    const screen = document.getElementById('screen');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }
  document.addEventListener(
    'keydown',
    (e) => {
      startAudioContext();
      if (e.code === 'F11' || (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter'))) {
        e.preventDefault();
        toggleFullscreen();
        return;
      }
      if (e.isComposing || e.keyCode === 229) return; // the input method's; its text follows
      if (sendKey(e.code, e.key, e)) e.preventDefault();
    },
    true,
  );
  const typing = document.getElementById('typing');
  typing.addEventListener('compositionend', (e) => {
    sendText(e.data);
    typing.value = '';
  });
  typing.addEventListener('input', (e) => {
    if (e.isComposing) return;
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') sendText(e.data);
    typing.value = '';
  });
  for (const button of document.querySelectorAll('#touchkeys button[data-code]')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startAudioContext();
      sendKey(button.dataset.code, button.dataset.key || 'Unidentified', null);
    });
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  canvas.addEventListener('pointerdown', startAudioContext);
  // Focus moves on the press that precedes a click, so the text field is
  // focused after it: where an input method's or a phone keyboard's text arrives.
  canvas.addEventListener('click', () => typing.focus({ preventScroll: true }));

  // --- runs ---
  function start() {
    resetRun();
    run.runs++;
    status.textContent = 'Loading...';
    again.textContent = 'Run again';
    again.hidden = true;
    const factory = window['bbs_' + name];
    if (module) {
      module.bbs.audioStop();
      module.bbs.alive = false;
    }
    module = null;
    const bbs = makeBbs();
    factory({ bbs, print: (t) => console.log(t), printErr: (t) => console.warn(t) }).then((m) => {
      const args = [];
      m.FS.mkdir('/run');
      if (keyScript !== null) {
        m.FS.writeFile('/run/keys.txt', keyScript);
        args.push('--keys=/run/keys.txt');
      }
      if (block) {
        m.FS.writeFile('/run/show.blk', block);
        args.push('--block=/run/show.blk');
      }
      module = m;
      status.textContent = '';
      m.callMain(args);
    });
  }
  again.addEventListener('click', () => {
    again.blur();
    start();
  });

  // A block from `url`, within a deadline that covers the answer and the
  // whole body (a server that never answers, stalls or trickles).  Until
  // then the status says what is loading; after a failure it says why, and
  // the button beside it plays the built-in show.
  function fetchBlock(url, play) {
    let fileName = url;
    try {
      fileName = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop()) || url;
    } catch {
      // not a URL: named as given
    }
    status.textContent = `Loading\u2026 ${fileName}`;
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, blockDeadlineMs);
    fetch(url, { signal: controller.signal, cache: 'no-store' })
      .then((r) => {
        if (!r.ok) throw new Error(`the server answered ${r.status}`);
        return r.arrayBuffer();
      })
      .then(
        (bytes) => {
          clearTimeout(timer);
          play(bytes);
        },
        (err) => {
          clearTimeout(timer);
          const why = timedOut ? `no whole answer within ${blockDeadlineMs / 1000} s` : err.message;
          status.textContent = `Could not load ${fileName}: ${why}.`;
          again.textContent = 'Play the built-in show';
          again.hidden = false;
        },
      );
  }

  // The intro plays another block: dropped on the page, chosen, or ?block=URL.
  if (options.blocks) {
    const playBlock = (bytes) => {
      block = new Uint8Array(bytes);
      start();
    };
    document.getElementById('blockfile').addEventListener('change', (e) => {
      const f = e.target.files[0];
      if (f) f.arrayBuffer().then(playBlock);
    });
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const f = e.dataTransfer.files[0];
      if (f) f.arrayBuffer().then(playBlock);
    });
    const url = params.get('block');
    if (url) {
      fetchBlock(url, playBlock);
      return;
    }
  }
  start();
}
