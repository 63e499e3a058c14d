// The browser build as a phone's browser runs it: Debian's Chromium, headless, SwiftShader's
// WebGL2, 844x390 with touch, the page served on 127.0.0.1 (make web builds it first).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveFolder, openPhone, waitForLog, waitForScene, waitForFilesSaved, drag } from './page.mjs';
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

// The page's distance-field font is made by the desktop's tool built for Node: the two builds
// must make it alike, or text would be drawn a little differently in the browser.
test("the page's font atlas is the desktop's, byte for byte", () => {
  const desktopAtlas = path.join(path.dirname(desktopExe), 'data', 'fonts', 'DejaVuSans.sdf');
  const pageAtlas = path.join(webDir, 'DejaVuSans.sdf');
  const a = fs.readFileSync(pageAtlas), b = fs.readFileSync(desktopAtlas);
  assert.equal(a.length, b.length, 'the atlases differ in size');
  let differ = 0;
  for (let i = 0; i < a.length; ++i) differ += a[i] !== b[i];
  assert.equal(differ, 0, `${differ} bytes differ between ${pageAtlas} and ${desktopAtlas}`);
});

test('the menu is drawn, a tap on Play opens the level choice, sound starts on that touch', async () => {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl());
    await waitForScene(phone, 'MainMenu');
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
    await waitForScene(phone, 'MainMenu');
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
    await waitForScene(phone, '1');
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

// A phone may take the GPU back at any time; the browser then gives the page a new, empty
// context. The game stops drawing meanwhile and makes its GPU objects again: the same day goes
// on from where it was, drawn as before, with no reload or restart.
test('a lost WebGL context comes back: the same day drawn again, where it was', async () => {
  const phone = await openPhone(server.origin);
  try {
    // Fixed frame times: the few frames around the loss move the day on by a few hundredths
    // of a second, whatever the machine's speed.
    await phone.page.goto(pageUrl('--scene', '1', '--fixed-frames'));
    await waitForLog(phone, /RENDER: quality \d chosen/);
    await waitForScene(phone, '1');
    await phone.page.evaluate(() => { window.hhSamePage = true; });
    const before = await screenshot(phone);

    await phone.page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      window.hhLoseContext = gl.getExtension('WEBGL_lose_context');
      window.hhLoseContext.loseContext();
    });
    await waitForLog(phone, /WINDOW: the WebGL context was lost/);
    phone.log.length = 0;
    await phone.page.evaluate(() => window.hhLoseContext.restoreContext());
    await waitForLog(phone, /RENDER: the first frame since the context came back is drawn/);
    const after = await screenshot(phone);

    const kept = await phone.page.evaluate(() => ({
      samePage: window.hhSamePage === true,
      dayStarts: performance.getEntriesByName('hh:1').length,
      splashes: performance.getEntriesByName('hh:Splash').length,
    }));
    assert.deepEqual(kept, { samePage: true, dayStarts: 1, splashes: 0 }, 'the page was not reloaded nor the day restarted');
    assert.ok(colourCount(after) > 16, 'the day is drawn again, not a blank picture');
    const alike = shareAlike(before, after, 12);
    assert.ok(alike > 0.95, `the picture as before the loss (${(alike * 100).toFixed(1)}% alike)`);
    const refused = phone.log.filter((l) => /RENDER: shader does not|GL_INVALID|INVALID_OPERATION|PAGE ERROR/.test(l));
    assert.deepEqual(refused, [], 'the new context takes every draw');
  } finally {
    await phone.close();
  }
});

test('the settings store survives a reload', async () => {
  const phone = await openPhone(server.origin);
  try {
    await phone.page.goto(pageUrl());
    await waitForScene(phone, 'MainMenu');
    // The first run writes its defaults; the store's commit is copied to IndexedDB.
    await waitForFilesSaved(phone);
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

// The music volume as the page's store file holds it, read by SQLite itself (python3's module)
// from a copy of the file and its write-ahead log.
async function storedMusicVolume(phone) {
  const files = await phone.page.evaluate(() => {
    const out = {};
    for (const name of ['settings.db', 'settings.db-wal']) {
      try { out[name] = Array.from(FS.readFile('/hushhouse/' + name)); } catch { /* none */ }
    }
    return out;
  });
  assert.ok(files['settings.db'], 'the store file is there');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hushhouse-store-'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), Buffer.from(bytes));
    const read = spawnSync('python3', ['-c', `import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("SELECT value FROM settings WHERE key = 'MusicVolume'").fetchone()
print(row[0] if row else '')`, path.join(dir, 'settings.db')], { encoding: 'utf8' });
    assert.equal(read.status, 0, `reading the store failed: ${read.stderr}`);
    return read.stdout.trim() === '' ? null : Number(read.stdout);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// In the menu: the options window, and its music slider pulled from full (the default) to the
// middle, then no more of the game's frames: a hidden page gets none, so only its hide handler
// can save what changed. The drag is made inside the page, a frame a step, so that it ends well
// inside the store's own save delay (half a second); a drag through the test's protocol can take
// longer than that on a busy machine.
async function turnMusicDown(phone) {
  await phone.page.touchscreen.tap(422, 227);  // "Options", under "Play"
  await phone.page.waitForTimeout(800);
  const took = await phone.page.evaluate(async () => {
    const canvas = document.getElementById('canvas');
    const nextFrame = () => new Promise((done) => requestAnimationFrame(done));
    const send = (type, x) => {
      const touch = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: 79 });
      const down = type === 'touchend' ? [] : [touch];
      canvas.dispatchEvent(new TouchEvent(type, { touches: down, targetTouches: down, changedTouches: [touch],
        bubbles: true, cancelable: true }));
    };
    const start = performance.now();
    send('touchstart', 553);
    for (const x of [520, 480, 440]) { await nextFrame(); send('touchmove', x); }
    await nextFrame();
    send('touchend', 440);
    await nextFrame();
    await nextFrame();
    Browser.mainLoop.pause();
    return performance.now() - start;
  });
  assert.ok(took < 400, `the drag fits inside the store's save delay (${took.toFixed(0)} ms)`);
}

// A phone drops a hidden page without a word: only what the page's hide handler saved may come
// back. The test hides the page with the browser's event (headless Chromium never hides its own),
// waits until IndexedDB has taken the copy, then ends the page's renderer, which runs no unload
// or pagehide of its own, and opens the game again in a new tab of the same browser profile.
test('a setting changed just before the page is hidden is kept when the phone drops the page', async (t) => {
  const hides = [
    { name: 'visibilitychange', hide: () => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    } },
    { name: 'pagehide', hide: () => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })) },
  ];
  for (const { name, hide } of hides) {
    await t.test(name, async () => {
      const phone = await openPhone(server.origin);
      try {
        await phone.page.goto(pageUrl());
        await waitForScene(phone, 'MainMenu');
        await waitForFilesSaved(phone);  // the first run's defaults
        await turnMusicDown(phone);
        await phone.page.evaluate(hide);
        await waitForFilesSaved(phone);
        await phone.dropAndReopen();
        await phone.page.goto(pageUrl());
        await waitForScene(phone, 'Splash');
        const volume = await storedMusicVolume(phone);
        assert.ok(volume !== null && volume > 0.2 && volume < 0.8, `the music volume turned down is kept (${volume})`);
        assert.ok(!phone.log.some((l) => /SETTINGS: .*(corrupt|moved aside)/i.test(l)), 'and the store reads back whole');
      } finally {
        await phone.close();
      }
    });
  }
});
