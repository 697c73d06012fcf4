// The page around one program: the screen (draw.js), the keyboard, Web
// Audio, the downloads, the end line and "run again".  The module (NAME.js, built by
// emscripten) calls back through the object `bbs` it is given
// (hosts/web/library.js).  window.bbsRun tells tests and benchmarks what
// happened: frames given and drawn, samples played, exit code, files offered.
'use strict';
/* exported bbsPage */
/* global bbsFit, bbsKept, bbsRecorder, bbsScreen */

// How long the page waits for a block named by ?block=URL.
const blockDeadlineMs = 15000;

// The query parameter NAME as typed: a literal "+" stays a "+" (in a key
// script it is a key), where URLSearchParams would make it a space.
function bbsRawParam(name) {
  for (const part of location.search.slice(1).split('&')) {
    const at = part.indexOf('=');
    const key = at < 0 ? part : part.slice(0, at);
    if (key !== name) continue;
    const value = at < 0 ? '' : part.slice(at + 1);
    try {
      return decodeURIComponent(value);
    } catch {
      return value; // a stray "%": taken as typed
    }
  }
  return null;
}

// The key code for a keydown that has none (some virtual keyboards and
// remote desktops send only `key`), or null for a character, which goes as text.
const namedKeys = new Set(
  'Enter Escape Backspace Tab Home End Delete Insert PageUp PageDown ArrowUp ArrowDown ArrowLeft ArrowRight'.split(
    ' ',
  ),
);
function bbsCodeFromKey(key) {
  if (key === ' ') return 'Space';
  if (namedKeys.has(key) || /^F([1-9]|1[0-2])$/.test(key)) return key;
  return null;
}

// The page opened as a file (file://): the programs cannot load from there.
function bbsNotServed(status) {
  if (location.protocol !== 'file:') return false;
  status.textContent = '';
  const note = document.createElement('div');
  note.id = 'notserved';
  const command = document.createElement('code');
  command.textContent = 'python3 -m http.server';
  note.append(
    'This page must be served, not opened as a file: the browser loads the programs only over http. ' +
      'In the folder that holds it, run ',
    command,
    ' and open http://localhost:8000/ there.',
  );
  status.replaceWith(note);
  return true;
}

function bbsPage(name, options) {
  options = options || {};
  const keyScript = bbsRawParam('keys');
  // ?draw=2d draws on a 2D canvas even where the browser has WebGL on a
  // GPU, ?draw=webgl with WebGL even where it has it only on the CPU.
  const screen = bbsScreen(
    document.getElementById('canvas'),
    { draw: bbsRawParam('draw') },
    (ms) => {
      run.draws++;
      run.drawMs += ms;
    },
    (late) => {
      run.passed++;
      if (late) run.late++;
    },
  );
  const canvas = screen.canvas;
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const fileList = document.getElementById('files');
  const files = new Map(); // name -> { bytes, url }; kept over runs
  const kept = options.keep && window.indexedDB ? bbsKept(name) : null;
  let blockName = null; // the block's file name, as the user knows it
  let blockUrl = null; // where a fetched block came from
  let module = null; // the running program's module
  let audioContext = null;
  let block = null; // intro: the block bytes to play instead of the built-in show

  const run = (window.bbsRun = { name, runs: 0, drawing: screen.kind });
  // The picture as drawn, at its own size ({ width, height, data: RGBA }).
  run.picture = () => screen.picture();
  run.dots = () => screen.dots();

  function resetRun() {
    Object.assign(run, {
      started: performance.now(),
      firstFrameMs: null,
      frames: 0, // pictures the program gave
      frameMs: 0,
      draws: 0, // pictures drawn (at most one a display refresh)
      drawMs: 0,
      passed: 0, // pictures replaced before a refresh drew them
      late: 0, // of those, pictures there for longer than a refresh
      sleeps: 0, // waits the program handed back to the browser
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
  let audio = null; // { rate, next, wallNext, sources } while a tune plays
  let mix = null; // every sound passes through it to the speakers (and a recording)
  // The context is made on the first gesture (browsers allow sound only
  // after one) and runs only while a tune plays (or a recording runs):
  // suspended when the tune stops or the program ends, resumed when one
  // plays again.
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
    if (!mix) {
      mix = audioContext.createGain();
      mix.connect(audioContext.destination);
    }
    settleAudio();
  }
  let recordingSound = false; // a recording runs: its sound track needs the clock
  function settleAudio() {
    if (!audioContext) return;
    const wanted = audio !== null || recordingSound;
    if (wanted && audioContext.state === 'suspended') audioContext.resume();
    else if (!wanted && audioContext.state === 'running') audioContext.suspend();
  }
  // Sound queued now is heard (at once, or once the context has resumed).
  const playing = () => audioContext !== null && audioContext.state !== 'closed';
  run.audioState = () => (audioContext ? audioContext.state : 'none');

  // --- the module's calls ---
  function makeBbs() {
    return {
      alive: true, // false once a new run has replaced this one: it then sleeps for ever
      show(rows, width, height, firstRow, colours, shownWidth, renderMs) {
        if (!this.alive) return;
        const t0 = performance.now();
        screen.show(rows, width, height, firstRow, colours, shownWidth);
        run.pictureSize = [shownWidth, height];
        run.frames++;
        run.frameMs += renderMs + performance.now() - t0; // rendering and handing over
        if (run.firstFrameMs === null) {
          run.firstFrameMs = performance.now() - run.started;
          run.firstFrameSinceLoadMs = performance.now(); // since the navigation began
        }
      },
      sleep(ms, wakeOnInput, wakeUp) {
        if (!this.alive) return;
        run.sleeps++;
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
        settleAudio();
        return true;
      },
      audioStop() {
        if (!audio) return;
        for (const s of audio.sources) s.stop();
        audio = null;
        settleAudio();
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
        source.connect(mix);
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
        if (kept) kept.remove(from).catch(keptFailed);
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
        leaving(false);
        settleAudio();
        if (recorder) recorder.stop();
        if (block && code !== 0) {
          // The block was refused: the built-in show is a click away.
          block = null;
          again.textContent = 'Play the built-in show';
        }
      },
    };
  }

  // --- downloads, kept in the browser's storage ---
  function keptFailed(err) {
    console.warn(`The files cannot be kept in this browser: ${err && err.message}`);
  }
  function offerFile(fileName, bytes, save = true) {
    const old = files.get(fileName);
    if (old) URL.revokeObjectURL(old.url);
    const type = fileName.endsWith('.webm') ? 'video/webm' : 'application/octet-stream';
    const blob = bytes instanceof Blob ? bytes : new Blob([bytes], { type });
    files.set(fileName, { bytes, size: blob.size, url: URL.createObjectURL(blob) });
    if (save && kept && !(bytes instanceof Blob)) kept.save(fileName, bytes).catch(keptFailed);
    showFiles();
  }
  function removeFile(fileName) {
    const f = files.get(fileName);
    if (!f) return;
    URL.revokeObjectURL(f.url);
    files.delete(fileName);
    if (kept) kept.remove(fileName).catch(keptFailed);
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
      const remove = document.createElement('button');
      remove.className = 'remove';
      remove.textContent = 'Delete';
      remove.title = `Delete ${n} from this browser`;
      remove.addEventListener('click', () => removeFile(n));
      li.append(a, ` (${f.size.toLocaleString('en')} bytes) `, remove);
      fileList.append(li);
    }
    document.getElementById('downloads').hidden = files.size === 0;
    document.getElementById('filecount').textContent = String(files.size);
  }
  if (kept) {
    run.keptListed = kept
      .list()
      .then((records) => {
        for (const r of records) if (!files.has(r.name)) offerFile(r.name, r.bytes, false);
      })
      .catch(keptFailed);
  }
  // Leaving mid-application asks first; not before a key, nor after the end.
  const askFirst = (e) => {
    e.preventDefault();
    e.returnValue = '';
  };
  function leaving(ask) {
    if (!options.keep || ask === run.askBeforeLeaving) return;
    run.askBeforeLeaving = ask;
    if (ask) window.addEventListener('beforeunload', askFirst);
    else window.removeEventListener('beforeunload', askFirst);
  }
  run.askBeforeLeaving = false;
  run.fileBytes = (fileName) => {
    const f = files.get(fileName);
    return f && !(f.bytes instanceof Blob) ? Array.from(f.bytes) : null;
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
      leaving(true);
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
    leaving(true);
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
      if (e.code && e.code !== 'Unidentified') {
        if (sendKey(e.code, e.key, e)) e.preventDefault();
        return;
      }
      // No usable code: the key's name says which key, or it is text.
      const code = bbsCodeFromKey(e.key);
      if (code) {
        if (sendKey(code, e.key, e)) e.preventDefault();
      } else if ([...e.key].length === 1 && !e.ctrlKey && !e.metaKey) {
        e.preventDefault(); // the text field would take it again
        sendText(e.key);
      }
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
      const alt = button.hasAttribute('data-alt');
      sendKey(
        button.dataset.code,
        button.dataset.key || 'Unidentified',
        alt ? { altKey: true } : null,
      );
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
    status.textContent = 'Loading\u2026';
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
        // Under its own name, in the working directory: a message about
        // it names the file the user gave.
        m.FS.mkdir('/run/block');
        m.FS.chdir('/run/block');
        m.FS.writeFile(blockName, block);
        args.push(`--block=${blockName}`);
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
        if (r.status === 404) throw new Error('there is no such file on the server (404)');
        if (!r.ok) throw new Error(`the server answered ${r.status}`);
        return r.arrayBuffer();
      })
      .then(
        (bytes) => {
          clearTimeout(timer);
          play(bytes, fileName, new URL(url, location.href).href);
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

  // A link that plays the block: the one it came from, or for a block
  // from this machine, the link once the file is put beside the page.
  function showShare() {
    const share = document.getElementById('share');
    if (!share) return;
    share.textContent = '';
    if (!blockName) return;
    const link = new URL(location.href);
    link.search = '';
    const a = document.createElement('a');
    const query = `?block=${encodeURIComponent(blockUrl || blockName)}`;
    a.href = link.href + query;
    a.textContent = a.href;
    a.id = 'sharelink';
    if (blockUrl) share.append('This show\u2019s link: ', a);
    else share.append(`With ${blockName} beside this page on its server, this link plays it: `, a);
  }

  // The intro plays another block: dropped on the page, chosen, or ?block=URL.
  function playBlock(bytes, fileName, url = null) {
    block = new Uint8Array(bytes);
    blockName = fileName.replace(/[/\\]/g, '_') || 'show.blk';
    blockUrl = url;
    showShare();
    start();
  }
  if (options.blocks) {
    const playFile = (f) => f.arrayBuffer().then((bytes) => playBlock(bytes, f.name));
    document.getElementById('blockfile').addEventListener('change', (e) => {
      const f = e.target.files[0];
      if (f) playFile(f);
    });
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const f = e.dataTransfer.files[0];
      if (f) playFile(f);
    });
  }
  let recorder = null;
  if (options.record) {
    recorder = bbsRecorder(
      screen,
      document.getElementById('record'),
      (on) => {
        recordingSound = on;
        startAudioContext();
        return mix;
      },
      (fileName, blob) => {
        run.recording = blob;
        offerFile(fileName, blob);
      },
    );
  }
  bbsFit(canvas, document.getElementById('screen'), screen.resize);
  if (bbsNotServed(status)) return;
  // Served: installable (a manifest read from a file would be refused) and
  // kept offline.
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = `${name}.webmanifest`;
  document.head.append(manifest);
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker
      .register('sw.js')
      .catch((err) => console.warn(`No offline copy: ${err.message}`));
  }
  const url = options.blocks ? bbsRawParam('block') : null;
  if (url) fetchBlock(url, playBlock);
  else start();
}
