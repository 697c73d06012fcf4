import { serve, launch, until } from './harness.mjs';
const site = process.argv[2];
const server = await serve({ '/': site + '/' });
const browser = await launch();
const page = await browser.newPage();
await page.emulate({
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: await browser.userAgent(),
});
await page.goto(`${server.url}/memberapp.html`);
await until(page, () => window.bbsRun.draws > 0);
await new Promise((r) => setTimeout(r, 500));
console.log(
  await page.evaluate(
    () =>
      new Promise((res) => {
        const c = document.getElementById('canvas');
        new ResizeObserver((es) => {
          const e = es[0];
          res({
            backing: [c.width, c.height],
            dev: [
              e.devicePixelContentBoxSize[0].inlineSize,
              e.devicePixelContentBoxSize[0].blockSize,
            ],
            css: [e.contentBoxSize[0].inlineSize, e.contentBoxSize[0].blockSize],
            style: c.style.cssText,
          });
        }).observe(c, { box: 'device-pixel-content-box' });
      }),
  ),
);
await browser.close();
await server.close();
