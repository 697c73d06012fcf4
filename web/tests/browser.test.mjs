// The browser edition end to end: the pages in headless chromium, compared
// with the native programs run headless with the same keys.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { KnownDevices } from 'puppeteer-core';
import { serve, launch, until } from './harness.mjs';
/* global bbsRawParam */

const site = process.env.BBS_SITE;
const nativeBin = process.env.BBS_NATIVE_BIN;
const fixtures = process.env.BBS_FIXTURES;
let server, browser;

// Servers that misbehave with a block: no answer, the headers and then
// nothing, a byte a second.
const trickles = new Set();
const misbehaving = {
  '/bad/silent.blk': () => {},
  '/bad/stalled.blk': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': '70000' });
    res.write(Buffer.alloc(10));
  },
  '/bad/trickle.blk': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': '70000' });
    const timer = setInterval(() => res.write(Buffer.alloc(1)), 1000);
    trickles.add(timer);
    res.on('close', () => clearInterval(timer));
  },
};

before(async () => {
  server = await serve({ '/fixtures/': fixtures + '/', '/': site + '/' }, misbehaving);
  browser = await launch();
});
after(async () => {
  for (const t of trickles) clearInterval(t);
  await browser?.close();
  await server?.close();
});

// Runs a native program headless with `keys` in a fresh directory; returns
// the directory (its snapshot end.png and any files the program wrote).
function nativeRun(program, keys, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bbs-native-'));
  fs.writeFileSync(path.join(dir, 'run.keys'), keys);
  try {
    execFileSync(
      path.join(nativeBin, program),
      ['--video=none', '--keys=run.keys', '--snapshot=end.png', '--audio=out.wav', ...extra],
      { cwd: dir, stdio: 'pipe' },
    );
  } catch (e) {
    if (e.status !== 255 && e.status !== 0) throw e;
  }
  fs.rmSync(path.join(dir, 'run.keys'));
  fs.rmSync(path.join(dir, 'out.wav'), { force: true });
  return dir;
}

// Every console error and uncaught exception of every page in the run, as
// "PAGE: MESSAGE"; open's `expected` (patterns) allows ones a test provokes.
const consoleErrors = [];
// A new tab.  Chromium sometimes answers the request for one with "Session
// with given id not found" while a service worker's target comes or goes
// (the driver attaches to those); the request is then made again.
async function newPage() {
  for (let attempt = 1; ; attempt++) {
    try {
      return await browser.newPage();
    } catch (e) {
      if (attempt === 3 || !/Session with given id not found/.test(e.message)) throw e;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}
// `prepare(page)` runs before the page loads.
async function open(pagePath, device = null, origin = server.url, expected = [], prepare = null) {
  const page = await newPage();
  if (device) await page.emulate(device);
  if (prepare) await prepare(page);
  const errors = [];
  const note = (text) => {
    if (expected.some((p) => p.test(text))) return;
    errors.push(text);
    consoleErrors.push(`${pagePath}: ${text}`);
  };
  page.on('pageerror', (e) => note(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') note(`${m.text()} ${m.location()?.url || ''}`);
  });
  page.errors = errors;
  await page.goto(pagePath.includes('://') ? pagePath : `${origin}/${pagePath}`);
  return page;
}

// Whether the screen shows exactly the PNG at `pngUrl`, pixel for pixel:
// the picture as the page draws it (with WebGL, read back from the GPU),
// at its own size.
async function canvasEquals(page, pngUrl) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const picture = window.bbsRun.picture();
    if (picture.width !== img.width || picture.height !== img.height)
      return `size ${picture.width}x${picture.height}, snapshot ${img.width}x${img.height}`;
    const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
    c.drawImage(img, 0, 0);
    const want = c.getImageData(0, 0, img.width, img.height).data;
    const got = picture.data;
    let differing = 0;
    let firstAt = null;
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
        if (!differing++) firstAt = `${(i / 4) % img.width},${Math.floor(i / 4 / img.width)}`;
      }
    return differing === 0 ? true : `${differing} pixels differ, the first at ${firstAt}`;
  }, pngUrl);
}

function fixture(dir, name) {
  const base = path.basename(dir) + '-' + name;
  fs.copyFileSync(path.join(dir, name), path.join(fixtures, base));
  return `/fixtures/${base}`;
}

const finished = (page, ms = 30000) => until(page, () => window.bbsRun.finished, ms);
// The program has read every key typed so far and waits for a key, or looks
// at the keyboard between the steps of an animation (a settled moment).
async function readyForKey(page, ms = 30000) {
  await until(page, () => window.bbsRun.keysQueued === 0, ms);
  await until(page, () => window.bbsRun.waitingForKey, 300).catch(() => {});
}

// A page whose browser has no WebGL: the screen is drawn on a 2D canvas.
async function refuseWebGl(page) {
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return /webgl/.test(type) ? null : getContext.call(this, type, ...rest);
    };
  });
}

test('a still screen of each program equals the native snapshot, with WebGL and without', async () => {
  const cases = [
    ['memberapp', ''], // the device prompt
    ['boardapp', ''],
    ['intro', '<wait:2500> <Esc> <wait:3000>'], // the end screen
  ];
  for (const [program, keys] of cases) {
    const dir = nativeRun(program, keys);
    for (const [drawing, prepare] of [
      ['webgl', null],
      ['2d', refuseWebGl],
    ]) {
      const what = `${program}, ${drawing}`;
      // WebGL even on the CPU (headless chromium has it only there).
      const url = `${program}.html?draw=webgl&keys=${encodeURIComponent(keys)}`;
      const page = await open(url, null, server.url, [], prepare);
      await finished(page);
      assert.equal(await page.evaluate(() => window.bbsRun.drawing), drawing, what);
      assert.equal(await canvasEquals(page, fixture(dir, 'end.png')), true, what);
      assert.deepEqual(page.errors, [], what);
      await page.close();
    }
  }
});

// The keys of one whole application: [key name or text to type, ...].
function memberSteps() {
  const steps = [
    ['press', 'a'],
    ['press', 'Enter'],
    ['press', 'ArrowUp'],
  ];
  for (let f = 0; f < 30; f++) {
    const answer = f === 3 ? 'WB' : f % 3 === 1 ? '' : `Answer ${f} with some text`;
    steps.push(['type', answer], ['press', 'Enter']);
  }
  steps.push(['press', 'Enter'], ['press', 'Escape']);
  return steps;
}
function boardSteps() {
  const steps = [
    ['press', 'a'],
    ['press', 'Space'],
  ];
  for (let f = 0; f < 33; f++) {
    const answer = f === 1 ? 'WB' : f % 4 === 2 ? '' : `Board answer ${f}`;
    steps.push(['type', answer], ['press', 'Enter']);
  }
  steps.push(['press', 'Escape']);
  return steps;
}
const keyNames = { Enter: '<Enter>', Escape: '<Esc>', ArrowUp: '<Up>', Space: '<Space>' };
function asKeyScript(steps) {
  return steps
    .map(([kind, what]) =>
      kind === 'type' ? (what ? `"${what}"` : '') : keyNames[what] || `"${what}"`,
    )
    .join(' ');
}

for (const [program, steps, file] of [
  ['memberapp', memberSteps(), 'WB!QOR.app'],
  ['boardapp', boardSteps(), 'WB-VEXO.app'],
]) {
  test(`${program}: a whole application typed in the page gives the native run's file`, async () => {
    const dir = nativeRun(program, asKeyScript(steps));
    const want = fs.readFileSync(path.join(dir, file));
    const page = await open(`${program}.html`);
    for (const [i, [kind, what]] of steps.entries()) {
      await readyForKey(page).catch(async (e) => {
        await page.screenshot({ path: path.join(fixtures, `${program}-stuck.png`) });
        throw new Error(`step ${i} (${kind} ${what}): ${e.message}`);
      });
      if (kind === 'type') await page.keyboard.type(what);
      else await page.keyboard.press(what);
    }
    await finished(page, 60000);
    const run = await page.evaluate(() => window.bbsRun);
    assert.equal(run.exitCode, 0, run.endLine);
    const got = Buffer.from(await page.evaluate((f) => window.bbsRun.fileBytes(f), file));
    assert.ok(got.equals(want), `${file} differs from the native run's`);
    const link = await page.$eval('#files a', (a) => [a.download, a.parentElement.textContent]);
    assert.equal(link[0], file);
    assert.ok(link[1].includes(`(${want.length.toLocaleString('en')} bytes)`), link[1]);
    await page.close();
  });
}

test('intro: plays, ends on Esc with its end screen; a dropped block plays', async () => {
  const page = await open('intro.html');
  await until(page, () => window.bbsRun.frames > 50);
  await page.keyboard.press('Escape');
  await finished(page);
  let run = await page.evaluate(() => window.bbsRun);
  assert.equal(run.exitCode, 0, run.endLine);
  const defaultEnd = nativeRun('intro', '<Esc> <wait:3000>');
  assert.equal(await canvasEquals(page, fixture(defaultEnd, 'end.png')), true);
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Exit code 0: /);
  assert.equal(await page.$eval('#again', (e) => e.hidden), false);

  // Another block, dropped on the page: it plays, and Esc brings up its own end screen.
  await page.evaluate(async () => {
    const bytes = await (await fetch('/fixtures/other.blk')).arrayBuffer();
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'other.blk'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
  });
  await until(page, () => window.bbsRun.runs === 2 && window.bbsRun.frames > 50);
  await page.keyboard.press('Escape');
  await finished(page);
  run = await page.evaluate(() => window.bbsRun);
  assert.equal(run.exitCode, 0, run.endLine);
  const otherEnd = nativeRun('intro', '<Esc> <wait:3000>', [`--block=${fixtures}/other.blk`]);
  assert.equal(await canvasEquals(page, fixture(otherEnd, 'end.png')), true);
  assert.notEqual(await canvasEquals(page, fixture(defaultEnd, 'end.png')), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a ?block= that does not come in 15 s is named, and the built-in show is a click away', async () => {
  // One page at a time: a page in the background has its timers held back.
  for (const name of ['silent', 'stalled', 'trickle']) {
    const page = await open(`intro.html?block=/bad/${name}.blk`);
    const status = () => page.$eval('#status', (e) => e.textContent);
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(await status(), `Loading\u2026 ${name}.blk`, name);
    assert.equal(await page.$eval('#again', (e) => e.hidden), true, name);
    await until(
      page,
      () => document.getElementById('status').textContent.startsWith('Could not'),
      20000,
    );
    assert.equal(await status(), `Could not load ${name}.blk: no whole answer within 15 s.`);
    assert.equal(
      await page.$eval('#again', (e) => e.hidden || e.textContent),
      'Play the built-in show',
      name,
    );
    assert.equal(await page.evaluate(() => window.bbsRun.runs), 0, name);
    if (name === 'silent') {
      // The built-in show plays from the button.
      await page.click('#again');
      await until(page, () => window.bbsRun.runs === 1 && window.bbsRun.frames > 20);
    }
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

test('music plays with a sound device and not with "no sound"; Ctrl+Break ends with 255', async () => {
  for (const [device, sound] of [
    ['h', true],
    ['p', false],
  ]) {
    const page = await open('memberapp.html');
    await readyForKey(page);
    if (sound) {
      // At the prompt only the cursor's blink changes the screen: each blink
      // is drawn, once, and nothing else; the program wakes only for it.
      const counts = () =>
        page.evaluate(() => [window.bbsRun.frames, window.bbsRun.draws, window.bbsRun.sleeps]);
      await new Promise((r) => setTimeout(r, 300));
      const before = await counts();
      await new Promise((r) => setTimeout(r, 1500));
      const after = await counts();
      const [frames, draws, wakes] = after.map((n, i) => n - before[i]);
      assert.ok(frames >= 8 && frames <= 16, `${frames} pictures in 1.5 s at the prompt`);
      assert.ok(Math.abs(draws - frames) <= 1, `${draws} draws for ${frames} pictures`);
      assert.ok(wakes <= frames + 1, `${wakes} wakes of the program for ${frames} pictures`);
    }
    await page.keyboard.press(device);
    await new Promise((r) => setTimeout(r, 1500));
    let run = await page.evaluate(() => window.bbsRun);
    if (sound) {
      assert.ok(run.samples > 5000, `${run.samples} samples rendered`);
      assert.ok(run.samplesPlayed > 5000, `${run.samplesPlayed} samples played`);
    } else {
      assert.equal(run.samples, 0);
    }
    // The audio context runs only while the tune plays.
    const state = () => page.evaluate(() => window.bbsRun.audioState());
    await until(
      page,
      (want) => window.bbsRun.audioState() === want,
      5000,
      sound ? 'running' : 'suspended',
    );
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await finished(page);
    run = await page.evaluate(() => window.bbsRun);
    assert.equal(run.exitCode, 255);
    assert.match(run.endLine, /^Exit code 255: .*Ctrl\+Break/);
    await until(page, () => window.bbsRun.audioState() === 'suspended', 5000).catch(() => {});
    assert.equal(await state(), 'suspended', `${device}: after the end`);
    if (sound) {
      // Run again: the tune plays again, and the context with it.
      await page.click('#again');
      await readyForKey(page);
      await page.keyboard.press(device);
      await until(page, () => window.bbsRun.audioState() === 'running', 5000).catch(() => {});
      assert.equal(await state(), 'running', `${device}: the tune again`);
    }
    await page.close();
  }
});

// A phone: the row of keys and the text field under the screen, and text
// from an input method ([stage, ..., committed text]).
const touchKeys = [
  ['Enter', 'Enter'],
  ['Esc', 'Escape'],
  ['\u2191', 'ArrowUp'],
  ['\u2193', 'ArrowDown'],
  ['\u2190', 'ArrowLeft'],
  ['\u2192', 'ArrowRight'],
  ['Home', 'Home'],
  ['End', 'End'],
  ['\u232b', 'Backspace'],
  ['Del', 'Delete'],
  ['Space', 'Space'],
  ['Alt+D', 'KeyD'],
];
function touchBoardSteps() {
  // Up and Down each move the highlight: were either lost, Space would pick "QUiT".
  const steps = [
    ['text', 'a'],
    ['tap', 'ArrowUp'],
    ['tap', 'ArrowDown'],
    ['tap', 'Space'],
  ];
  for (let f = 0; f < 33; f++) {
    if (f === 0) {
      steps.push(
        ['text', 'Se'],
        ['compose', ['~', '\u00f1']],
        ['text', 'or Jos'],
        ['compose', ['\u00b4', '\u00e9']],
        ['tap', 'Enter'],
      ); // "Señor José"
    } else if (f === 2) {
      // Overwriting: "ab", back to the "a", on to the "b", which an "X" replaces.
      steps.push(
        ['text', 'ab'],
        ['tap', 'ArrowLeft'],
        ['tap', 'ArrowLeft'],
        ['tap', 'ArrowRight'],
        ['text', 'X'],
        ['tap', 'Space'],
        ['text', 'cdz'],
        ['tap', 'Backspace'],
        ['compose', ['c', '\u00e7', '\u00e7a']],
        ['tap', 'Escape'],
      ); // "aX cdça"
    } else {
      steps.push(
        ['text', f === 1 ? 'WB' : f % 4 === 2 ? '' : `Board answer ${f}`],
        ['tap', 'Enter'],
      );
    }
  }
  steps.push(['tap', 'ArrowDown'], ['tap', 'Space']); // "QUiT"
  return steps;
}
const scriptKeys = {
  Enter: '<Enter>',
  Escape: '<Esc>',
  ArrowUp: '<Up>',
  ArrowDown: '<Down>',
  ArrowLeft: '<Left>',
  ArrowRight: '<Right>',
  Backspace: '<Backspace>',
  Space: '<Space>',
};
function touchKeyScript(steps) {
  const item = ([kind, what]) =>
    kind === 'tap'
      ? scriptKeys[what]
      : kind === 'compose'
        ? `"${what.at(-1)}"`
        : what
          ? `"${what}"`
          : '';
  return steps.map(item).join(' ');
}

test('a phone: the key row and the text field, with input-method text, type a whole board application', async () => {
  // With a mouse and a keyboard the row stays hidden, and a click on the
  // screen focuses the hidden text field, where an input method's text goes.
  const desktop = await open('boardapp.html');
  assert.equal(
    await desktop.$eval('#touchkeys button', (b) => getComputedStyle(b).display),
    'none',
  );
  await readyForKey(desktop);
  await desktop.click('#canvas');
  assert.equal(await desktop.evaluate(() => document.activeElement.id), 'typing');
  await desktop.close();

  const steps = touchBoardSteps();
  const file = 'WB-VEXO.app';
  const dir = nativeRun('boardapp', touchKeyScript(steps));
  const want = fs.readFileSync(path.join(dir, file));
  const page = await open('boardapp.html', KnownDevices['Pixel 5']);
  const shown = await page.$$eval('#touchkeys button', (buttons) =>
    buttons.map((b) => {
      const r = b.getBoundingClientRect();
      return [
        b.textContent,
        b.dataset.code,
        r.width >= 40 && r.height >= 40 && r.bottom <= innerHeight,
      ];
    }),
  );
  assert.deepEqual(
    shown,
    touchKeys.map(([label, code]) => [label, code, true]),
  );
  const field = await page.$eval('#typing', (t) => t.getBoundingClientRect().width > 50);
  assert.ok(field, 'the text field is shown');

  await readyForKey(page);
  await page.tap('#canvas'); // a tap on the screen brings up the phone's keyboard
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  const cdp = await page.createCDPSession();
  for (const [i, [kind, what]] of steps.entries()) {
    await readyForKey(page).catch((e) => {
      throw new Error(`step ${i} (${kind} ${what}): ${e.message}`);
    });
    if (kind === 'tap') {
      await page.tap(`#touchkeys button[data-code="${what}"]`);
    } else if (kind === 'text') {
      if (what) await cdp.send('Input.insertText', { text: what }); // as a phone's keyboard types
    } else {
      for (const stage of what) {
        const end = stage.length;
        await cdp.send('Input.imeSetComposition', {
          text: stage,
          selectionStart: end,
          selectionEnd: end,
        });
      }
      await cdp.send('Input.insertText', { text: what.at(-1) });
    }
  }
  await finished(page);
  const run = await page.evaluate(() => window.bbsRun);
  assert.equal(run.exitCode, 0, run.endLine);
  const bytes = await page.evaluate((f) => window.bbsRun.fileBytes(f), file);
  assert.ok(bytes, `no ${file}`);
  const got = Buffer.from(bytes);
  for (const [ch, byte] of [
    ['\u00f1', 0xa4],
    ['\u00e9', 0x82],
    ['\u00e7', 0x87],
  ])
    assert.equal(
      got.filter((b) => b === byte).length,
      1,
      `${ch} once, as CP437 ${byte.toString(16)}`,
    );
  assert.ok(got.equals(want), `${file} differs from the native run's`);
  const focused = await page.evaluate(() => document.activeElement.id);
  assert.equal(focused, 'typing', 'the keys kept the text field focused');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- the page as an app people keep ---

// A page whose program wrote `file` from the key script of `steps`:
// compared with the native run's file.
async function runsToFile(page, program, file, steps) {
  await finished(page, 60000);
  const run = await page.evaluate(() => window.bbsRun);
  assert.equal(run.exitCode, 0, `${program}: ${run.endLine}`);
  const want = fs.readFileSync(path.join(nativeRun(program, asKeyScript(steps)), file));
  const got = Buffer.from((await page.evaluate((f) => window.bbsRun.fileBytes(f), file)) || []);
  assert.ok(got.equals(want), `${program}: ${file} differs from the native run's`);
}
const withKeys = (program, steps) =>
  `${program}.html?keys=${encodeURIComponent(asKeyScript(steps))}`;

test('offline: once visited, the site runs with the server gone, and each program writes its file', async () => {
  const own = await serve({ '/': site + '/' }); // an origin of its own: a fresh cache
  let page = await open('index.html', null, own.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until(page, () => navigator.serviceWorker.controller !== null, 10000).catch(() =>
    page.reload(),
  );
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith('bbs-site-')));
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  });
  for (const f of [
    '/intro.wasm',
    '/memberapp.html',
    '/boardapp.js',
    '/favicon.ico',
    '/intro.webmanifest',
  ])
    assert.ok(cached.includes(f), `${f} cached`);
  await page.close();
  await own.close();
  const runs = [
    ['memberapp', memberSteps(), 'WB!QOR.app'],
    ['boardapp', boardSteps(), 'WB-VEXO.app'],
  ];
  for (const [program, steps, file] of runs) {
    page = await open(withKeys(program, steps), null, own.url);
    await runsToFile(page, program, file, steps);
    await page.close();
  }
  page = await open('intro.html', null, own.url);
  await until(page, () => window.bbsRun.frames > 50);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a written file is kept over a reload until deleted; leaving asks first only mid-application', async () => {
  const file = 'WB!QOR.app';
  const steps = memberSteps();
  let page = await open(withKeys('memberapp', steps));
  await runsToFile(page, 'memberapp', file, steps);
  assert.equal(await page.evaluate(() => window.bbsRun.askBeforeLeaving), false, 'after the end');
  const bytes = await page.evaluate((f) => window.bbsRun.fileBytes(f), file);
  await page.close();

  // A fresh page lists it again, from the browser's storage.
  page = await open('memberapp.html');
  await page.evaluate(() => window.bbsRun.keptListed);
  assert.deepEqual(await page.evaluate((f) => window.bbsRun.fileBytes(f), file), bytes);
  assert.equal(await page.$eval('#files a', (a) => a.download), file);
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(d.type());
    d.accept();
  });
  await readyForKey(page);
  assert.equal(await page.evaluate(() => window.bbsRun.askBeforeLeaving), false, 'before a key');
  await page.reload();
  assert.deepEqual(dialogs, [], 'no question before the application has begun');
  await page.evaluate(() => window.bbsRun.keptListed);
  await page.click('#downloads summary');
  await page.click('#files button.remove');
  assert.equal(await page.evaluate((f) => window.bbsRun.fileBytes(f), file), null);
  await readyForKey(page);
  await page.keyboard.press('p');
  await readyForKey(page);
  assert.equal(await page.evaluate(() => window.bbsRun.askBeforeLeaving), true, 'mid-application');
  await page.close({ runBeforeUnload: true });
  for (let i = 0; i < 50 && dialogs.length === 0; i++) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(dialogs, ['beforeunload']);

  page = await open('memberapp.html');
  await page.evaluate(() => window.bbsRun.keptListed);
  assert.equal(await page.evaluate((f) => window.bbsRun.fileBytes(f), file), null, 'deleted');
  assert.equal(await page.$eval('#downloads', (d) => d.hidden), true);
  await page.close();
});

// The five screens: a laptop, a desktop, 4K, a phone upright and sideways.
const viewports = [
  ['laptop', { width: 1366, height: 768, deviceScaleFactor: 1 }],
  ['desktop', { width: 1920, height: 1080, deviceScaleFactor: 1 }],
  ['4K', { width: 3840, height: 2160, deviceScaleFactor: 1 }],
  ['phone', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  [
    'phone sideways',
    { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  ],
];

// Where the columns of the column pattern (every other column a full
// block, white on black) begin, in device pixels, along one row of a
// screenshot (`row`: brightness 0..255 a pixel): each edge at the point its
// blend puts it (a pixel half lit by a column counts half).
function columnEdges(row, from, to) {
  const lit = (i) => Math.min(1, Math.max(0, (row[i] - 20) / (255 - 40)));
  const edges = [];
  let i = Math.max(0, Math.floor(from) - 2);
  let on = lit(i) > 0.5;
  while (i < Math.min(row.length, Math.ceil(to) + 2)) {
    // From the last pixel wholly on one side to the first wholly on the other.
    let j = i + 1;
    while (j < row.length && lit(j) > 0.02 && lit(j) < 0.98) j++;
    if (j >= row.length) break;
    if (lit(j) > 0.5 !== on) {
      let edge = i + 1;
      for (let k = i + 1; k < j; k++) edge += on ? lit(k) : 1 - lit(k);
      edges.push(edge);
      on = !on;
    }
    i = j;
  }
  return edges;
}

test('the screen at five viewports: 4:3, centred, no scroll bar, every text column as wide', async () => {
  const heights = {};
  const shots = path.join(fixtures, 'screens');
  fs.mkdirSync(shots, { recursive: true });
  const pages = [
    ['memberapp', 'memberapp.html'],
    ['intro', 'intro.html'],
    [
      'columns',
      `intro.html?draw=webgl&block=/fixtures/columns.blk&keys=${encodeURIComponent('<Esc> <wait:3000>')}`,
    ],
  ];
  for (const [program, url] of pages) {
    for (const [label, viewport] of viewports) {
      const page = await newPage();
      await page.emulate({ viewport, userAgent: await browser.userAgent() });
      await page.goto(`${server.url}/${url}`);
      await until(page, () => window.bbsRun.frames > 0);
      if (program === 'columns') await until(page, () => window.bbsRun.finished);
      await until(page, () => window.bbsRun.draws > 0);
      await new Promise((r) => setTimeout(r, 100)); // drawn on the screen
      const box = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        const space = document.getElementById('screen').getBoundingClientRect();
        const dpr = devicePixelRatio;
        const under = document.getElementById('under').getBoundingClientRect();
        return {
          left: r.left * dpr,
          top: r.top * dpr,
          width: r.width * dpr,
          height: r.height * dpr,
          centreOff: r.left + r.width / 2 - (space.left + space.width / 2),
          space: [space.width * dpr, space.height * dpr],
          scroll: [
            document.documentElement.scrollWidth - innerWidth,
            document.documentElement.scrollHeight - innerHeight,
          ],
          under: [under.left, under.width, under.top >= r.bottom],
          css: [r.left, r.width, r.height],
        };
      });
      const what = `${program} at ${label}: ${JSON.stringify(box)}`;
      assert.deepEqual(box.scroll, [0, 0], what);
      assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 3, `${what}: 4:3`);
      // The largest 4:3 box: as wide or as high as the space, but for the
      // few pixels that keep its sides whole 64ths of a CSS pixel.
      assert.ok(
        box.width >= box.space[0] * 0.99 || box.height >= box.space[1] * 0.99,
        `${what}: the largest box`,
      );
      assert.ok(Math.abs(box.centreOff) <= 1, what);
      assert.ok(Math.abs(box.left - Math.round(box.left)) < 0.05, `${what}: on a pixel's edge`);
      const png = await page.screenshot({ path: path.join(shots, `${program}-${label}.png`) });
      if (program === 'columns') {
        // Along the middle of a row of cells, the 80 columns' edges.
        const y = Math.round(box.top + box.height * (12.5 / 25));
        const row = await page.evaluate(
          async (b64, y) => {
            const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
            const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
            const c = new OffscreenCanvas(bitmap.width, 1).getContext('2d');
            c.drawImage(bitmap, 0, -y);
            const d = c.getImageData(0, 0, bitmap.width, 1).data;
            return Array.from({ length: bitmap.width }, (_, i) => d[i * 4 + 1]);
          },
          Buffer.from(png).toString('base64'),
          y,
        );
        const edges = columnEdges(row, box.left, box.left + box.width);
        assert.equal(edges.length, 80, `${what}: ${edges.length} column edges`);
        // The last column, dark, ends with the screen, which is drawn unscaled.
        edges.push(edges[0] + box.width);
        const widths = edges.slice(1).map((e, i) => e - edges[i]);
        const spread = Math.max(...widths) - Math.min(...widths);
        assert.ok(
          spread < 1,
          `${what}: column widths ${widths.map((w) => w.toFixed(2)).join(' ')}`,
        );
      }
      if (label !== 'phone sideways') {
        // The controls under the screen, at its width.
        assert.ok(box.under[2], what);
        assert.ok(Math.abs(box.under[1] - box.css[1]) < 1, what);
      }
      heights[label] = box.height;
      if (label === 'phone' && program !== 'columns') {
        // The keys and the text field beside them, as a row.
        const row = await page.$$eval('#touchkeys button, #typing', (bs) => {
          const rs = bs.map((b) => b.getBoundingClientRect());
          const left = Math.min(...rs.map((r) => r.left));
          const right = Math.max(...rs.map((r) => r.right));
          return [
            bs.filter((b) => b.dataset.code).map((b) => b.dataset.code),
            (left + right) / 2 - innerWidth / 2,
          ];
        });
        if (program === 'intro')
          assert.deepEqual(row[0], ['Escape', 'NumpadSubtract', 'NumpadAdd']);
        else
          assert.deepEqual(
            row[0],
            touchKeys.map(([, code]) => code),
          );
        assert.ok(Math.abs(row[1]) < 8, `the key row centred: ${row[1]}`);
      }
      await page.close();
    }
    assert.ok(heights['phone sideways'] >= heights.phone, JSON.stringify(heights));
  }
});

test('keydowns with no code are taken by their key, with no click first, and type a whole application', async () => {
  const steps = memberSteps();
  const page = await open('memberapp.html');
  for (const [i, [kind, what]] of steps.entries()) {
    await readyForKey(page).catch((e) => {
      throw new Error(`step ${i} (${kind} ${what}): ${e.message}`);
    });
    const keys = kind === 'type' ? [...what] : [what === 'Space' ? ' ' : what];
    await page.evaluate((ks) => {
      for (const key of ks)
        document.dispatchEvent(new KeyboardEvent('keydown', { key, code: '', bubbles: true }));
    }, keys);
  }
  await runsToFile(page, 'memberapp', 'WB!QOR.app', steps);
  // A "+" typed into ?keys= stays a "+".
  assert.equal(await page.evaluate(() => bbsRawParam('keys')), null);
  await page.goto(`${server.url}/intro.html?keys="a+b"%20<Esc>`);
  assert.equal(await page.evaluate(() => bbsRawParam('keys')), '"a+b" <Esc>');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('messages a person can act on: opened as a file, a missing block, a refused block', async () => {
  // Opened from the disk: the page says to serve it, and how.
  let page = await open(`file://${site}/intro.html`);
  const note = await page.$eval('#notserved', (e) => e.textContent);
  assert.match(note, /must be served/);
  assert.match(note, /python3 -m http\.server/);
  assert.equal(await page.evaluate(() => window.bbsRun.runs), 0);
  await page.close();

  fs.writeFileSync(path.join(fixtures, 'bad.blk'), 'not a block\n');
  for (const [name, message] of [
    ['missing.blk', 'Could not load missing.blk: there is no such file on the server (404).'],
    ['bad.blk', /^Exit code 2: bad\.blk: not a content block \(12 bytes/],
  ]) {
    const expected = name === 'missing.blk' ? [/status of 404 .*missing\.blk$/] : [];
    page = await open(`intro.html?block=/fixtures/${name}`, null, server.url, expected);
    await until(page, () => !document.getElementById('again').hidden);
    const status = await page.$eval('#status', (e) => e.textContent);
    if (typeof message === 'string') assert.equal(status, message);
    else assert.match(status, message);
    assert.doesNotMatch(status, /\/run\//, 'no path of the page\u2019s own');
    assert.equal(await page.$eval('#again', (e) => e.textContent), 'Play the built-in show');
    if (name === 'bad.blk') {
      const share = await page.$eval('#sharelink', (a) => a.href);
      assert.equal(
        share,
        `${server.url}/intro.html?block=${encodeURIComponent(`${server.url}/fixtures/bad.blk`)}`,
      );
    }
    await page.click('#again');
    await until(page, () => window.bbsRun.frames > 50 && !window.bbsRun.finished);
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

test('a 5 s recording of the show is a WebM the browser plays back, with WebGL drawing the screen', async () => {
  const page = await open('intro.html?draw=webgl');
  await until(page, () => window.bbsRun.frames > 10);
  // Mid-show (mode 13h, its 320 dots each two wide): the picture drawn is
  // the program's dots through its colours.
  const midShow = await page.evaluate(() => {
    const { width, height, shownWidth, dots, colours } = window.bbsRun.dots();
    const got = window.bbsRun.picture();
    let differing = 0;
    for (let y = 0; y < height; y++)
      for (let x = 0; x < shownWidth; x++) {
        const c = dots[y * width + Math.floor((x * width) / shownWidth)] * 4;
        const p = (y * shownWidth + x) * 4;
        for (let k = 0; k < 3; k++) if (got.data[p + k] !== colours[c + k]) differing++;
      }
    return [window.bbsRun.drawing, shownWidth, height, got.width, differing];
  });
  assert.deepEqual(midShow, ['webgl', 640, 400, 640, 0]);
  await page.click('#record');
  await new Promise((r) => setTimeout(r, 5000));
  await page.click('#record');
  await until(page, () => window.bbsRun.recording);
  const video = await page.evaluate(async () => {
    const blob = window.bbsRun.recording;
    const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
    const v = document.createElement('video');
    v.muted = true;
    v.src = URL.createObjectURL(blob);
    document.body.append(v);
    await v.play();
    const frames = await new Promise((resolve) => {
      let n = 0;
      const count = () => {
        if (++n === 10) resolve(n);
        else v.requestVideoFrameCallback(count);
      };
      v.requestVideoFrameCallback(count);
      setTimeout(() => resolve(n), 8000);
    });
    const c = new OffscreenCanvas(v.videoWidth, v.videoHeight).getContext('2d');
    c.drawImage(v, 0, 0);
    const px = c.getImageData(0, 0, v.videoWidth, v.videoHeight).data;
    let lit = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
    return { size: blob.size, head: Array.from(head), frames, width: v.videoWidth, lit };
  });
  assert.ok(video.size > 10000, JSON.stringify(video));
  assert.deepEqual(video.head, [0x1a, 0x45, 0xdf, 0xa3], 'an EBML (WebM) header');
  assert.equal(video.frames, 10, JSON.stringify(video));
  assert.equal(video.width, 640);
  assert.ok(video.lit > 1000, `a decoded frame shows the show: ${video.lit} lit pixels`);
  const link = await page.$eval('#files a', (a) => a.download);
  assert.match(link, /^intro-.*\.webm$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('no console error on any page in the whole run', () => {
  assert.deepEqual(consoleErrors, []);
});
