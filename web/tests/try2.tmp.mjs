import { serve, launch, until } from './harness.mjs';
const site = process.argv[2];
const server = await serve({ '/': site + '/' });
const browser = await launch();
const page = await browser.newPage();
await page.goto(`${server.url}/intro.html`);
await until(page, () => window.bbsRun.frames > 10);
for (const attach of [true, false])
  for (const type of ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp9']) {
    console.log(
      attach,
      type,
      await page.evaluate(
        async (attach, type) => {
          const c = document.createElement('canvas');
          c.width = 640;
          c.height = 400;
          if (attach) document.body.append(c);
          const ctx = c.getContext('2d');
          const stream = c.captureStream(30);
          const rec = new MediaRecorder(stream, { mimeType: type });
          const chunks = [];
          let err = null;
          rec.ondataavailable = (e) => chunks.push(e.data.size);
          rec.onerror = (e) => {
            err = String(e.error);
          };
          rec.start(500);
          for (let i = 0; i < 40; i++) {
            ctx.fillStyle = `rgb(${i * 6},0,0)`;
            ctx.fillRect(0, 0, 640, 400);
            await new Promise((r) => requestAnimationFrame(r));
          }
          await new Promise((r) => {
            rec.onstop = r;
            rec.stop();
          });
          return { chunks, err };
        },
        attach,
        type,
      ),
    );
  }
await browser.close();
await server.close();
