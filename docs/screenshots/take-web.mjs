// The browser's two pictures for the README, at a phone's 844x390 in headless Chromium with
// SwiftShader (make web first):
//   node docs/screenshots/take-web.mjs [build/web]
// web-menu.png: the page as shown once the menu has drawn its first frames. web-day.png: day 1's
// 90th frame as the game itself writes it (--screenshot with --fixed-frames), so that it is the
// same picture on every machine.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveFolder, openPhone, waitForLog, waitForScene } from '../../tests/web/page.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dir = path.resolve(process.argv[2] || 'build/web');
const server = await serveFolder(dir);
const url = (...args) => `${server.origin}/index.html?` + args.map((a) => `arg=${encodeURIComponent(a)}`).join('&');
// No remote switch page: nothing is asked of the network.
const quiet = ['--ads-remote-switch-page', `${server.origin}/switch.txt`];

try {
  let phone = await openPhone(server.origin);
  try {
    await phone.page.goto(url(...quiet));
    await waitForScene(phone, 'MainMenu');
    // A few of the menu's frames, so that the picture is the menu at rest.
    await phone.page.evaluate(() => new Promise((done) => {
      let frames = 10;
      (function next() { if (--frames > 0) requestAnimationFrame(next); else done(); })();
    }));
    fs.writeFileSync(path.join(here, 'web-menu.png'), await phone.page.screenshot());
  } finally {
    await phone.close();
  }

  phone = await openPhone(server.origin);
  try {
    await phone.page.goto(url(...quiet, '--scene', '1', '--frames', '90', '--fixed-frames', '--screenshot', '/tmp/day.png'));
    await waitForLog(phone, /RENDER: wrote \/tmp\/day.png/, 120000);
    const bytes = await phone.page.evaluate(() => Array.from(FS.readFile('/tmp/day.png')));
    fs.writeFileSync(path.join(here, 'web-day.png'), Buffer.from(bytes));
  } finally {
    await phone.close();
  }
  console.log(`wrote ${path.join(here, 'web-menu.png')} and web-day.png`);
} finally {
  await server.close();
}
