// Serves the site (and a directory of fixtures) from loopback and drives
// Debian's chromium, headless, through puppeteer-core.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves `roots` (URL prefix -> directory) on 127.0.0.1, and `handlers`
// (path -> function (req, res)) ahead of them; resolves to { url, close }.
export function serve(roots, handlers = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    if (handlers[url.pathname]) {
      handlers[url.pathname](req, res);
      return;
    }
    for (const [prefix, dir] of Object.entries(roots)) {
      if (!url.pathname.startsWith(prefix)) continue;
      const file = path.join(
        dir,
        decodeURIComponent(url.pathname.slice(prefix.length)) || 'index.html',
      );
      if (!file.startsWith(dir)) break;
      fs.readFile(file, (err, data) => {
        if (err) {
          res.writeHead(404).end();
          return;
        }
        res.writeHead(200, {
          'Content-Type': types[path.extname(file)] || 'application/octet-stream',
          'Cache-Control': 'no-store',
        });
        res.end(data);
      });
      return;
    }
    res.writeHead(404).end();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () =>
          new Promise((r) => {
            server.closeAllConnections(); // a handler may hold one open
            server.close(r);
          }),
      });
    });
  });
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bbs-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--enable-unsafe-swiftshader', // WebGL on the CPU, as the page draws with it
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
    '--autoplay-policy=user-gesture-required',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.BBS_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: profile,
    defaultViewport: { width: 1100, height: 900 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Waits until window.bbsRun satisfies `predicate` (a function of the run).
export async function until(page, predicate, timeoutMs = 30000, arg = null) {
  await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 20 }, arg);
}
