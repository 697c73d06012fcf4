// Figures for the browser edition: download sizes (gzip -9), load to the
// first frame from loopback, frame time, the CPU the browser's processes
// take while the show plays and at a still prompt, and program time against
// wall time for one member application typed by a key script.  Medians of a
// few runs where a figure varies.
//
// With BBS_SITE_BEFORE (another build of the site) the CPU figures are
// measured for both sites in interleaved rounds and printed side by side,
// which keeps a busy machine's noise out of the comparison.  The show's and
// the prompt's figures have a floor beside them, measured in the same
// rounds: what the browser takes to show a canvas as large, redrawn as often.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, launch, until } from '../../web/tests/harness.mjs';

const site = process.env.BBS_SITE;
const before = process.env.BBS_SITE_BEFORE || null;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The floor: an empty page whose one canvas, as large as the program's and
// in a box as large, is redrawn `hz` times a second (at the display's
// refresh for 60) over `rows` of its rows: what the browser itself takes to
// show such a picture, whatever draws it.
const floorPage = `<!doctype html><meta charset="utf-8"><body style="margin: 0; background: #000">
<canvas style="position: absolute; left: 0; top: 0"></canvas><script>
const q = new URLSearchParams(location.search);
const hz = Number(q.get('hz')), rows = Number(q.get('rows'));
const canvas = document.querySelector('canvas');
canvas.width = Number(q.get('w'));
canvas.height = Number(q.get('h'));
Object.assign(canvas.style, { width: q.get('cssw') + 'px', height: q.get('cssh') + 'px' });
const context = canvas.getContext('2d', { alpha: false });
const image = context.createImageData(canvas.width, canvas.height);
const pixels = new Uint32Array(image.data.buffer);
window.bbsRun = { frames: 0, draws: 0, sleeps: 0 };
function draw() {
  bbsRun.draws++;
  pixels.fill(0xff000000 | ((bbsRun.draws * 40503) & 0xffffff));
  context.putImageData(image, 0, 0, 0, 0, canvas.width, rows);
}
function refresh() {
  draw();
  requestAnimationFrame(refresh);
}
if (hz >= 60) requestAnimationFrame(refresh);
else setInterval(() => requestAnimationFrame(draw), 1000 / hz);
</script>`;
const server = await serve(
  { '/': site + '/' },
  {
    '/floor.html': (req, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end(floorPage),
  },
);
const serverBefore = before ? await serve({ '/': before + '/' }) : null;
const browser = await launch();

async function open(url, origin = server.url) {
  const page = await browser.newPage();
  await page.goto(`${origin}/${url}`);
  return page;
}

// --- download sizes ---

const gz = (dir, f) => zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length;
// What a program's page fetches itself, gzip -9: the files it asked for by
// its first frame and a second after (the service worker's own fetches of
// the rest of the site, for use offline, are counted apart: the whole site).
async function downloads(dir, origin) {
  const sizes = {};
  for (const p of ['intro', 'memberapp', 'boardapp']) {
    const page = await browser.newPage();
    const files = new Set();
    page.on('request', (r) => {
      const url = new URL(r.url());
      if (url.origin === origin) files.add(url.pathname.slice(1) || 'index.html');
    });
    await page.goto(`${origin}/${p}.html`);
    await until(page, () => window.bbsRun.frames > 0);
    await sleep(1000);
    await page.close();
    const all = [...files];
    const code = all.filter((f) => /\.(html|js|css|wasm)$/.test(f) && f !== 'sw.js');
    sizes[p] = all.reduce((sum, f) => sum + gz(dir, f), 0);
    sizes[`${p}Code`] = code.reduce((sum, f) => sum + gz(dir, f), 0);
  }
  sizes.site = fs.readdirSync(dir).reduce((sum, f) => sum + gz(dir, f), 0);
  return sizes;
}
{
  const now = await downloads(site, server.url);
  const was = before ? await downloads(before, serverBefore.url) : null;
  const line = (s) => `${kib(s.intro)} / ${kib(s.memberapp)} / ${kib(s.boardapp)}`;
  const codeLine = (s) => `${kib(s.introCode)} / ${kib(s.memberappCode)} / ${kib(s.boardappCode)}`;
  console.log(
    `download per page, gzip -9, the page's code (page, scripts, style, wasm), intro / memberapp / boardapp: ${codeLine(now)}` +
      (was ? ` (before: ${codeLine(was)})` : ''),
  );
  console.log(
    `download per page, gzip -9 (every file the page fetches), intro / memberapp / boardapp: ${line(now)}` +
      (was ? ` (before: ${line(was)})` : ''),
  );
  console.log(
    `the whole site (what the service worker keeps on a first visit): ${kib(now.site)}` +
      (was ? ` (before: ${kib(was.site)})` : ''),
  );
}

// --- CPU of the browser's processes, from /proc ---

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
// CPU seconds so far of each of the browser's processes (the browser's
// own and all its descendants): pid -> { seconds, type }.
function browserCpu() {
  const procs = new Map(); // pid -> { ppid, seconds, type }
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const type = /--type=([a-z-]+)/.exec(cmdline)?.[1] || 'browser';
      procs.set(Number(name), {
        ppid: Number(fields[1]),
        seconds: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond,
        type,
      });
    } catch {
      // gone meanwhile
    }
  }
  const root = browser.process().pid;
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = procs.get(p)?.ppid ?? 0) if (p === root) return true;
    return false;
  };
  return new Map([...procs].filter(([pid]) => inTree(pid)));
}
// The CPU seconds each kind of process took between two browserCpu()s:
// { renderer, gpu, all }.  A process that ended meanwhile (a closed page's)
// is left out, one that started counts from its start.
function cpuBetween(c0, c1) {
  const cpu = { renderer: 0, gpu: 0, all: 0 };
  for (const [pid, p] of c1) {
    const took = p.seconds - (c0.get(pid)?.seconds ?? 0);
    cpu.all += took;
    if (p.type === 'renderer') cpu.renderer += took;
    if (p.type === 'gpu-process') cpu.gpu += took;
  }
  return cpu;
}

// The share of a core each kind of process takes over `ms` from now, with
// the page's draws and program frames a second.
async function measure(page, ms) {
  const r0 = await page.evaluate(() => ({
    frames: window.bbsRun.frames,
    draws: window.bbsRun.draws,
    late: window.bbsRun.late,
    sleeps: window.bbsRun.sleeps,
  }));
  const c0 = browserCpu();
  const t0 = performance.now();
  await sleep(ms);
  const c1 = browserCpu();
  const seconds = (performance.now() - t0) / 1000;
  const r1 = await page.evaluate(() => ({
    frames: window.bbsRun.frames,
    draws: window.bbsRun.draws,
    late: window.bbsRun.late,
    sleeps: window.bbsRun.sleeps,
  }));
  const took = cpuBetween(c0, c1);
  const share = (k) => (100 * took[k]) / seconds;
  return {
    renderer: share('renderer'),
    gpu: share('gpu'),
    all: share('all'),
    frames: (r1.frames - r0.frames) / seconds,
    draws: r1.draws === undefined ? null : (r1.draws - r0.draws) / seconds,
    late: r1.late === undefined ? null : r1.late - r0.late,
    sleeps: r1.sleeps === undefined ? null : (r1.sleeps - r0.sleeps) / seconds,
  };
}

// The scenes: the default show playing, and memberapp's device prompt, as
// the page draws by default (headless: the 2D canvas, there being no GPU);
// and the show with WebGL on the CPU (SwiftShader), which a page chooses
// only when told to.  Beside the first and the last, their floor: the
// empty page with a canvas as the program's, redrawn whole at each refresh
// (the show changes its every dot, its palette cycling), or one text row's
// band at the cursor's blink (8.75 a second).
const scenes = [
  [
    'while the show plays (intro)',
    async (origin) => {
      const page = await open('intro.html', origin);
      await until(page, () => window.bbsRun.frames > 0);
      await sleep(2000);
      return page;
    },
    { hz: 60, rows: null },
  ],
  [
    'while the show plays, WebGL on the CPU (intro.html?draw=webgl)',
    async (origin) => {
      const page = await open('intro.html?draw=webgl', origin);
      await until(page, () => window.bbsRun.frames > 0);
      await sleep(2000);
      return page;
    },
  ],
  [
    "at memberapp's device prompt",
    async (origin) => {
      const page = await open('memberapp.html', origin);
      await until(page, () => window.bbsRun.waitingForKey);
      await sleep(1000);
      return page;
    },
    { hz: 8.75, rows: 16 },
  ],
];
const rounds = 3;
const windowMs = 8000;
// The program's canvas as laid out: its size in pixels and its box's in CSS pixels.
const canvasBox = (page) =>
  page.evaluate(() => {
    const c = document.querySelector('canvas');
    const box = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssw: box.width, cssh: box.height };
  });
for (const [label, setUp, floor] of scenes) {
  const sites = before ? [serverBefore.url, server.url] : [server.url];
  const results = sites.map(() => []);
  const floors = [];
  for (let round = 0; round < rounds; round++) {
    let box = null;
    for (const [i, origin] of sites.entries()) {
      const page = await setUp(origin);
      if (floor && origin === server.url) box = await canvasBox(page);
      results[i].push(await measure(page, windowMs));
      await page.close();
    }
    if (floor) {
      const q = new URLSearchParams({ ...box, hz: floor.hz, rows: floor.rows ?? box.h });
      const page = await open(`floor.html?${q}`);
      await sleep(1000);
      floors.push(await measure(page, windowMs));
      await page.close();
    }
  }
  const summary = (rs) => {
    const m = (k) => median(rs.map((r) => r[k]));
    const wakes = rs[0].sleeps === null ? '' : `, ${m('sleeps').toFixed(1)} program wakes/s`;
    const late = Math.max(...rs.map((r) => r.late));
    const draws =
      rs[0].draws === null
        ? ''
        : `, ${m('draws').toFixed(1)} draws/s, ${late} pictures undrawn for longer than a refresh`;
    return (
      `renderer ${m('renderer').toFixed(1)} %, GPU process ${m('gpu').toFixed(1)} %, ` +
      `all processes ${m('all').toFixed(1)} % (${m('frames').toFixed(1)} frames/s${draws}${wakes})`
    );
  };
  const floorLine = () => {
    const m = (k) => median(floors.map((r) => r[k]));
    const what = floor.rows ? `${floor.rows} rows of it` : 'all of it';
    return (
      `renderer ${m('renderer').toFixed(1)} %, GPU process ${m('gpu').toFixed(1)} %, ` +
      `all processes ${m('all').toFixed(1)} % (an empty page with a canvas as large, ` +
      `${what} redrawn ${m('draws').toFixed(1)} times a second)`
    );
  };
  console.log(`CPU of a core ${label}, median of ${rounds} x ${windowMs / 1000} s:`);
  if (before) console.log(`  before: ${summary(results[0])}`);
  console.log(`  ${before ? 'now:    ' : ''}${summary(results.at(-1))}`);
  if (floor) console.log(`  ${before ? 'floor:  ' : 'floor: '}${floorLine()}`);
}

for (const p of ['intro', 'memberapp']) {
  const loads = [];
  for (let i = 0; i < 5; i++) {
    const page = await open(`${p}.html`);
    await until(page, () => window.bbsRun.firstFrameSinceLoadMs != null);
    loads.push(await page.evaluate(() => window.bbsRun.firstFrameSinceLoadMs));
    await page.close();
  }
  console.log(`load to first frame, ${p}: ${median(loads).toFixed(0)} ms (median of 5)`);
}

// Frame time: rendering a changed frame and handing it to the page's drawing.
{
  const page = await open('intro.html');
  await sleep(4000);
  const r = await page.evaluate(() => window.bbsRun);
  console.log(
    `frame time, mode 13h (intro): ${(r.frameMs / r.frames).toFixed(2)} ms over ${r.frames} frames`,
  );
  await page.close();
}
{
  const page = await open('memberapp.html');
  await until(page, () => window.bbsRun.waitingForKey);
  await page.keyboard.press('p');
  await sleep(4000);
  const r = await page.evaluate(() => window.bbsRun);
  console.log(
    `frame time, text (memberapp show): ${(r.frameMs / r.frames).toFixed(2)} ms over ${r.frames} frames`,
  );
  await page.close();
}

// One member application from a key script: program time / wall time.
{
  let keys = '"a" <Enter> <Up>';
  for (let f = 0; f < 30; f++) keys += (f === 3 ? ' "WB"' : ` "Answer ${f}"`) + ' <Enter>';
  keys += ' <Enter> <Esc>';
  const page = await open(`memberapp.html?keys=${encodeURIComponent(keys)}`);
  await until(page, () => window.bbsRun.finished, 120000);
  const r = await page.evaluate(() => window.bbsRun);
  console.log(
    `member application: program ${(r.programMs / 1000).toFixed(2)} s, wall ${(r.wallMs / 1000).toFixed(2)} s, ratio ${(r.programMs / r.wallMs).toFixed(3)}`,
  );
  await page.close();
}

await browser.close();
await server.close();
await serverBefore?.close();
