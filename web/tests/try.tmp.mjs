import { serve, launch, until } from './harness.mjs';
const site = process.argv[2];
const server = await serve({ '/': site + '/' });
const browser = await launch();
const page = await browser.newPage();
page.on('console', (m) => console.log('console:', m.type(), m.text()));
page.on('pageerror', (e) => console.log('pageerror:', e.message));
await page.evaluateOnNewDocument(() => {
  const MR = window.MediaRecorder;
  window.MediaRecorder = function (stream, opts) {
    console.log(
      'tracks',
      stream
        .getTracks()
        .map((t) => `${t.kind} ${t.readyState} ${JSON.stringify(t.getSettings())}`)
        .join('; '),
      JSON.stringify(opts),
    );
    const r = new MR(stream, opts);
    r.addEventListener('dataavailable', (e) => console.log('data', e.data.size));
    r.addEventListener('error', (e) => console.log('error', e.error));
    return r;
  };
  window.MediaRecorder.isTypeSupported = MR.isTypeSupported;
});
await page.goto(`${server.url}/intro.html`);
await until(page, () => window.bbsRun.frames > 10);
await page.click('#record');
await new Promise((r) => setTimeout(r, 2500));
console.log(
  await page.evaluate(() => {
    const c = document.querySelector('body > canvas');
    return c && [c.width, c.height, c.style.cssText];
  }),
);
await page.click('#record');
await until(page, () => window.bbsRun.recording);
console.log(await page.evaluate(() => window.bbsRun.recording.size));
await browser.close();
await server.close();
