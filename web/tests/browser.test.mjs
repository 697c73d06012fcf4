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

async function open(pagePath, device = null) {
  const page = await browser.newPage();
  if (device) await page.emulate(device);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(`${server.url}/${pagePath}`);
  return page;
}

// Whether the canvas shows exactly the PNG at `pngUrl`, pixel for pixel.
async function canvasEquals(page, pngUrl) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = document.getElementById('canvas');
    if (canvas.width !== img.width || canvas.height !== img.height)
      return `size ${canvas.width}x${canvas.height}, snapshot ${img.width}x${img.height}`;
    const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
    c.drawImage(img, 0, 0);
    const want = c.getImageData(0, 0, img.width, img.height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, img.width, img.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2])
        differing++;
    return differing === 0 ? true : `${differing} pixels differ`;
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

test('a still screen of each program equals the native snapshot for the same keys', async () => {
  const cases = [
    ['memberapp', ''], // the device prompt
    ['boardapp', ''],
    ['intro', '<wait:2500> <Esc> <wait:3000>'], // the end screen
  ];
  for (const [program, keys] of cases) {
    const dir = nativeRun(program, keys);
    const page = await open(`${program}.html?keys=${encodeURIComponent(keys)}`);
    await finished(page);
    assert.equal(await canvasEquals(page, fixture(dir, 'end.png')), true, program);
    assert.deepEqual(page.errors, []);
    await page.close();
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
    await page.keyboard.press(device);
    await new Promise((r) => setTimeout(r, 1500));
    let run = await page.evaluate(() => window.bbsRun);
    if (sound) {
      assert.ok(run.samples > 5000, `${run.samples} samples rendered`);
      assert.ok(run.samplesPlayed > 5000, `${run.samplesPlayed} samples played`);
    } else {
      assert.equal(run.samples, 0);
    }
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await finished(page);
    run = await page.evaluate(() => window.bbsRun);
    assert.equal(run.exitCode, 255);
    assert.match(run.endLine, /^Exit code 255: .*Ctrl\+Break/);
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
  ['\u232b', 'Backspace'],
  ['Space', 'Space'],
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
