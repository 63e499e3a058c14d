// The browser build as a phone's browser runs it: Debian's Chromium, headless, SwiftShader's
// WebGL2, 844x390 with touch, the page served on 127.0.0.1 (make web builds it first).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveFolder, openPhone, waitForLog, drag } from './page.mjs';
import { decodePng, shareAlike, colourCount } from './png.mjs';

const webDir = process.env.HH_WEB_DIR || path.resolve('build/web');
const desktopExe = process.env.HH_DESKTOP_EXE || path.resolve('build/release/hushhouse');
let server;

before(async () => { server = await serveFolder(webDir); });
after(async () => { await server.close(); });

// The page's address with the game's own command-line options.
function pageUrl(...args) {
  const all = ['--ads-remote-switch-page', `${server.origin}/switch.txt`, ...args];
  return `${server.origin}/index.html?` + all.map((a) => `arg=${encodeURIComponent(a)}`).join('&');
}

async function screenshot(phone) {
  return decodePng(await phone.page.screenshot());
}

// The state of the browser's audio context behind OpenAL ("suspended" until a touch).
function audioState(phone) {
  return phone.page.evaluate(() => {
    if (typeof AL === 'undefined' || !AL.contexts) return 'none';
    const ctx = Object.values(AL.contexts).find((c) => c && c.audioCtx);
    return ctx ? ctx.audioCtx.state : 'none';
  });
}

test('the menu is drawn, a tap on Play opens the level choice, sound starts on that touch', async () => {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl());
    await waitForLog(phone, /AUDIO: device/);
    await phone.page.waitForTimeout(1000);
    const menu = await screenshot(phone);
    assert.ok(colourCount(menu) > 8, 'the menu has its buttons and text drawn');
    // A phone's browser holds sound back until a touch; headless Chromium may not, so hold it
    // back here as a phone would and let the page's own first-touch handler start it.
    await phone.page.evaluate(() => Promise.all(Object.values(AL.contexts).map((c) => c.audioCtx.suspend())));
    assert.equal(await audioState(phone), 'suspended');

    await phone.page.touchscreen.tap(422, 162);  // "Play", in the middle of the menu
    await phone.page.waitForTimeout(1000);
    const choice = await screenshot(phone);
    assert.ok(shareAlike(menu, choice, 8) < 0.95, 'the level choice replaces the menu');
    assert.equal(await audioState(phone), 'running', 'sound starts after the first touch');
  } finally {
    await phone.close();
  }
});

test("the browser's back key in the main menu quits the game, and the page goes back", async () => {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl());
    await waitForLog(phone, /AUDIO: device/);
    // A touch on the title, which does nothing: browsers keep the page's own history entry
    // only when it was made after a touch.
    await phone.page.touchscreen.tap(422, 50);
    await phone.page.waitForTimeout(500);
    assert.ok(phone.page.url().startsWith(server.origin), 'a touch on no button stays in the game');
    // The game's quit is told apart from the browser merely going back.
    await phone.page.evaluate(() => {
      const leave = Module.hhOnQuit;
      Module.hhOnQuit = () => { console.log('TEST: the game quit'); leave(); };
    });
    await phone.page.evaluate(() => history.back());
    await phone.page.waitForURL((url) => !url.href.startsWith(server.origin), { timeout: 15000 });
    assert.ok(phone.log.includes('TEST: the game quit'), 'the game quit on the back key');
  } finally {
    await phone.close();
  }
});

test('a drag on the move stick moves the player', async () => {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl('--scene', '1'));
    await waitForLog(phone, /AUDIO: device/);
    await phone.page.waitForTimeout(1500);
    const still = await screenshot(phone);
    await phone.page.waitForTimeout(1000);
    const stillLater = await screenshot(phone);
    // The move stick sits at the bottom left; pushed up, the player walks forward.
    await drag(phone, { x: 97, y: 292 }, { x: 97, y: 222 }, 12, 1500);
    const moved = await screenshot(phone);
    const standing = shareAlike(still, stillLater, 8), walking = shareAlike(still, moved, 8);
    assert.ok(walking < standing - 0.1, `the view changes as the player walks (alike ${walking} walking, ${standing} standing)`);
  } finally {
    await phone.close();
  }
});

test("a day is drawn as on the desktop", async (t) => {
  if (!fs.existsSync(desktopExe)) return t.skip(`no desktop build at ${desktopExe}`);
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'hushhouse-day-'));
  const desktopShot = path.join(out, 'desktop.png');
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', desktopExe, '--scene', '1', '--frames', '90',
    '--screenshot', desktopShot, '--fixed-frames', '--window-width', '844', '--window-height', '390', '--data-dir', path.join(out, 'data'),
    '--ads-remote-switch-page', 'http://127.0.0.1:9/'], { encoding: 'utf8', timeout: 120000 });
  assert.equal(run.status, 0, `the desktop screenshot run failed: ${run.stderr}`);

  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl('--scene', '1', '--frames', '90', '--fixed-frames', '--screenshot', '/tmp/day.png'));
    await waitForLog(phone, /RENDER: wrote \/tmp\/day.png/);
    const bytes = await phone.page.evaluate(() => Array.from(FS.readFile('/tmp/day.png')));
    fs.writeFileSync(path.join(out, 'web.png'), Buffer.from(bytes));
    const web = decodePng(Buffer.from(bytes));
    const desktop = decodePng(fs.readFileSync(desktopShot));
    assert.ok(colourCount(web) > 16, 'the day is drawn, not a blank picture');
    // The house's look: its materials made or read back, every shader of the richer look
    // compiled (a failed one falls back to flat colours), and WebGL refusing no draw.
    const materials = phone.log.map((l) => /MATERIALS: (\d+) made, (\d+) from the cache/.exec(l)).find(Boolean);
    assert.ok(materials && Number(materials[1]) + Number(materials[2]) > 0, "the house's materials are there");
    const refused = phone.log.filter((l) => /RENDER: shader does not|GL_INVALID/.test(l));
    assert.deepEqual(refused, [], 'the look draws in WebGL2 without errors');
    // The same seed and frame times give the same run (the same quality trial, at high by frame
    // 90): only rounding may differ. SwiftShader once drew dark wedges along floor and ceiling
    // plates that reached far past the eye; the richer looks now draw them in cell-sized pieces.
    const alike = shareAlike(web, desktop, 8);
    assert.ok(alike > 0.99, `the pixels as on the desktop (${(alike * 100).toFixed(1)}% alike)`);
  } finally {
    await phone.close();
    if (!process.env.HH_KEEP_PICTURES) fs.rmSync(out, { recursive: true, force: true });
  }
});

test('the settings store survives a reload', async () => {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl());
    await waitForLog(phone, /AUDIO: device/);
    // The first run writes its defaults; the store's commit is copied to IndexedDB.
    await phone.page.waitForTimeout(2500);
    phone.log.length = 0;
    await phone.page.reload();
    await waitForLog(phone, /WINDOW:/);
    const kept = await phone.page.evaluate(() => {
      try { return FS.stat('/hushhouse/settings.db').size; } catch { return 0; }
    });
    assert.ok(kept > 0, 'the store file is back after the reload');
    assert.ok(!phone.log.some((l) => /SETTINGS: .*(corrupt|moved aside)/i.test(l)), 'and it reads back whole');
  } finally {
    await phone.close();
  }
});
