// The browser build's figures: download size (raw and gzip-compressed), time from the page's
// load to its first frame and to the menu's first frame, and frames a second of day 1, in
// headless Chromium with SwiftShader (a CPU: a phone's GPU does far better) at 844x390.
//   node bench/web_bench.mjs [build/web]      (make web first)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveFolder, openPhone, waitForLog } from '../tests/web/page.mjs';

const dir = path.resolve(process.argv[2] || 'build/web');
const kSplashFrames = 180;  // the splash scene's length; the menu's first frame follows it
const kFpsSeconds = 10;

function downloadSizes() {
  let raw = 0, compressed = 0;
  const rows = [];
  for (const name of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const bytes = fs.readFileSync(path.join(dir, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    compressed += gz;
    rows.push(`| ${name} | ${(bytes.length / 1e6).toFixed(2)} | ${(gz / 1e6).toFixed(2)} |`);
  }
  rows.push(`| all | ${(raw / 1e6).toFixed(2)} | ${(compressed / 1e6).toFixed(2)} |`);
  return rows;
}

const frameNumber = (phone) => phone.page.evaluate(() => (typeof Browser !== 'undefined' ? Browser.mainLoop.currentFrameNumber : 0));

async function timeToMenu(server) {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(server.origin + '/index.html');
    const first = await phone.page.waitForFunction(() => typeof Browser !== 'undefined' && Browser.mainLoop.currentFrameNumber >= 1 && performance.now(), null, { polling: 'raf', timeout: 60000 });
    const menu = await phone.page.waitForFunction((n) => Browser.mainLoop.currentFrameNumber > n && performance.now(), kSplashFrames, { polling: 'raf', timeout: 120000 });
    return { first: await first.jsonValue(), menu: await menu.jsonValue() };
  } finally {
    await phone.close();
  }
}

async function dayOneFps(server) {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(server.origin + '/index.html?arg=--scene&arg=1');
    await waitForLog(phone, /AUDIO: device/);
    await phone.page.waitForTimeout(2000);
    const start = await frameNumber(phone);
    await phone.page.waitForTimeout(kFpsSeconds * 1000);
    return ((await frameNumber(phone)) - start) / kFpsSeconds;
  } finally {
    await phone.close();
  }
}

const server = await serveFolder(dir);
try {
  console.log('| file | raw MB | gzip -9 MB |\n|---|---|---|');
  console.log(downloadSizes().join('\n'));
  const times = await timeToMenu(server);
  console.log(`\npage load to the first frame: ${(times.first / 1000).toFixed(2)} s; to the menu's first frame: ${(times.menu / 1000).toFixed(2)} s (after the ${kSplashFrames}-frame splash)`);
  console.log(`day 1, frames a second over ${kFpsSeconds} s (SwiftShader, 844x390): ${(await dayOneFps(server)).toFixed(1)}`);
} finally {
  await server.close();
}
