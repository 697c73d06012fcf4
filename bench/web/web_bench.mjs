// Figures for the browser edition: download sizes (gzip -9), load to the
// first frame from loopback, frame time, CPU of the page at a still prompt,
// and program time against wall time for one member application typed by a
// key script.  Medians of a few runs where a figure varies.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, launch, until } from '../../web/tests/harness.mjs';

const site = process.env.BBS_SITE;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

console.log('download, gzip -9 (page + web.js + web.css + program .js + .wasm):');
for (const p of ['intro', 'memberapp', 'boardapp']) {
  const parts = [`${p}.html`, 'web.js', 'web.css', `${p}.js`, `${p}.wasm`];
  const sizes = parts.map(gz);
  console.log(
    `  ${p}: ${kb(sizes.reduce((a, b) => a + b))} (wasm ${kb(sizes[4])}, js ${kb(sizes[3])})`,
  );
}

const server = await serve({ '/': site + '/' });
const browser = await launch();

async function open(url) {
  const page = await browser.newPage();
  await page.goto(`${server.url}/${url}`);
  return page;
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

// Frame time: rendering, converting and drawing one changed frame.
{
  const page = await open('intro.html');
  await new Promise((r) => setTimeout(r, 4000));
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
  await new Promise((r) => setTimeout(r, 4000));
  const r = await page.evaluate(() => window.bbsRun);
  console.log(
    `frame time, text (memberapp show): ${(r.frameMs / r.frames).toFixed(2)} ms over ${r.frames} frames`,
  );
  await page.close();
}

// CPU at a still prompt: the main thread's busy time over 5 s.
{
  const page = await open('memberapp.html');
  await until(page, () => window.bbsRun.waitingForKey);
  await new Promise((r) => setTimeout(r, 1000));
  const m0 = await page.metrics();
  await new Promise((r) => setTimeout(r, 5000));
  const m1 = await page.metrics();
  const busy = (m1.TaskDuration - m0.TaskDuration) / (m1.Timestamp - m0.Timestamp);
  console.log(
    `CPU at the device prompt: ${(busy * 100).toFixed(1)} % of one core (page main thread)`,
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
