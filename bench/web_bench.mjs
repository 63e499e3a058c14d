// The browser build's figures: download size (raw and gzip-compressed), time from the page's
// load to its first frame and to the menu's first frame, and frames a second of day 1, in
// headless Chromium with SwiftShader (a CPU: a phone's GPU does far better) at 844x390.
//   node bench/web_bench.mjs [build/web]      (make web first)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveFolder, openPhone, waitForScene } from '../tests/web/page.mjs';

const dir = path.resolve(process.argv[2] || 'build/web');
const kFpsSeconds = 10;
const kMenuSeconds = 3;  // the menu watched this long for its longest frame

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

// The game marks each scene's first drawn frame ("hh:Splash", "hh:MainMenu"); the page's own
// animation frames, timed from its load, give the longest frame of the splash and the menu.
async function timeToMenu(server) {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.addInitScript(() => {
      window.hhFrameTimes = [];
      const tick = (t) => { window.hhFrameTimes.push(t); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await phone.page.goto(server.origin + '/index.html');
    const markTime = (name) => phone.page.waitForFunction((n) => performance.getEntriesByName(n)[0]?.startTime, name, { timeout: 120000 }).then((h) => h.jsonValue());
    const first = await markTime('hh:Splash');
    const menu = await markTime('hh:MainMenu');
    await phone.page.waitForTimeout(kMenuSeconds * 1000);
    const times = await phone.page.evaluate(() => window.hhFrameTimes);
    // Between animation frames that start inside [from, to): the frame that starts the game
    // (the wasm's start-up before the splash's first frame) is left out.
    const longest = (from, to) => {
      let most = 0;
      for (let i = 1; i < times.length; ++i)
        if (times[i - 1] >= from && times[i - 1] < to) most = Math.max(most, times[i] - times[i - 1]);
      return most;
    };
    return { first, menu, splashLongest: longest(first, menu), menuLongest: longest(menu, menu + kMenuSeconds * 1000) };
  } finally {
    await phone.close();
  }
}

async function dayOneFps(server) {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(server.origin + '/index.html?arg=--scene&arg=1');
    await waitForScene(phone, '1');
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
  console.log(`\npage load to the first frame: ${(times.first / 1000).toFixed(2)} s; to the menu's first frame: ${(times.menu / 1000).toFixed(2)} s`);
  console.log(`longest frame: ${times.splashLongest.toFixed(0)} ms in the splash (to the menu's first frame included), ${times.menuLongest.toFixed(0)} ms in the menu's first ${kMenuSeconds} s`);
  console.log(`day 1, frames a second over ${kFpsSeconds} s (SwiftShader, 844x390): ${(await dayOneFps(server)).toFixed(1)}`);
} finally {
  await server.close();
}
