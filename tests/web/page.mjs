// The page test's pieces: a file server on 127.0.0.1 for build/web, and Debian's Chromium,
// headless with SwiftShader's WebGL2 at a phone's viewport, reaching nothing but that server.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves `dir`; /switch.txt is the remote switch page, whose body the test sets.
export async function serveFolder(dir) {
  const state = { switchBody: 'on' };
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/switch.txt') {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.end(state.switchBody);
      return;
    }
    const file = path.resolve(root, '.' + (url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname)));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  state.origin = `http://127.0.0.1:${server.address().port}`;
  state.close = () => new Promise((resolve) => server.close(resolve));
  return state;
}

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try { fs.accessSync(candidate, fs.constants.X_OK); return candidate; } catch { /* next */ }
  }
  throw new Error(`${name} is not on PATH (install Debian's chromium package: make web-deps)`);
}

// A phone in landscape: 844x390 CSS pixels, touch, a fresh profile each time.
export async function openPhone(origin) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hushhouse-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findOnPath('chromium'), headless: true, args,
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
  // Nothing leaves this machine: every address but the test's own server is refused.
  await context.route('**/*', (route) => (route.request().url().startsWith(origin) ? route.continue() : route.abort()));
  const log = [];
  const listen = (page) => {
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push(`PAGE ERROR: ${e.message}`));
    return page;
  };
  const phone = { context, page: listen(context.pages()[0] || (await context.newPage())), log };
  phone.close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  // The page dropped as a phone drops a hidden tab (its renderer ended: no unload, no pagehide,
  // nothing more saved), and a new tab of the same browser profile in its place.
  phone.dropAndReopen = async () => {
    const cdp = await context.newCDPSession(phone.page);
    const crashed = new Promise((done) => phone.page.once('crash', done));
    cdp.send('Page.crash').catch(() => { /* the session ends with the page */ });
    await crashed;
    await phone.page.close().catch(() => {});
    log.length = 0;
    phone.page = listen(await context.newPage());
  };
  return phone;
}

// Waits until a line of the game's log matches.
export async function waitForLog(phone, pattern, timeoutMs = 60000) {
  const start = Date.now();
  for (;;) {
    const line = phone.log.find((l) => pattern.test(l));
    if (line) return line;
    const error = phone.log.find((l) => l.startsWith('PAGE ERROR'));
    if (error) throw new Error(error);
    if (Date.now() - start > timeoutMs)
      throw new Error(`no log line matching ${pattern} within ${timeoutMs} ms; the log:\n${phone.log.join('\n')}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A finger's drag over the page, in CSS pixels, in `steps` moves.
export async function drag(phone, from, to, steps = 12, holdMs = 800) {
  const cdp = await phone.context.newCDPSession(phone.page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }] });
  await touch('touchStart', from);
  for (let i = 1; i <= steps; ++i)
    await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
  await new Promise((r) => setTimeout(r, holdMs));
  await touch('touchEnd', to);
  await cdp.detach();
}

// Waits until IndexedDB holds every copy of the store's files that the page has asked for (and
// at least one): the page numbers them as it asks.
export async function waitForFilesSaved(phone, timeoutMs = 30000) {
  await phone.page.waitForFunction(() => Module.hhFilesAsked > 0 && Module.hhFilesSaved >= Module.hhFilesAsked,
    null, { timeout: timeoutMs });
}

// Waits for the first drawn frame of a scene (the game marks each: "hh:MainMenu").
export async function waitForScene(phone, scene, timeoutMs = 60000) {
  await phone.page.waitForFunction((name) => performance.getEntriesByName(name).length > 0, `hh:${scene}`,
    { timeout: timeoutMs });
}
