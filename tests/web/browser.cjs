// The page in a real Chromium, headless, driven over the DevTools protocol (puppeteer-core).
// tests/web/run.sh prepares everything and runs this; it prints one line per check and
// exits 1 when any failed.
//
//   node browser.cjs --url URL --keys FILE --native URL --coins N --replay URL --replay-hash H --out DIR
//
// The checks:
//   journey    the keys of journey.keys typed at their frames (the game stepped by hand);
//              every 60 frames the canvas is compared with the native run's picture of the
//              same frame; only stage 1's backgrounds are fetched; the sound runs
//   profile    a reload and a new tab keep the coins the daily reward paid
//   lobby      Back on the menu, a gamepad's B and a click on the exit item (in a letterboxed
//              page) reach window.skyfrontLobby; the TV remote's Back key works as Back
//   remote     the remotes' channel and colour keys reach bomb, charge and armour in battle
//   storage    refused and full storage give one message each, and the game goes on; a stored
//              profile that is not a store is moved aside and that copy is kept
//   timing     with the display at 125 Hz and at 20 Hz the game still steps 60 times a second
//   replay     the stage-1 recording ends with the desktop's state hash
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const arg = (name) => {
  const i = process.argv.indexOf('--' + name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error('missing --' + name);
  return process.argv[i + 1];
};
const opt = {
  url: arg('url'),
  keys: arg('keys'),
  native: arg('native'),
  coins: Number(arg('coins')),
  replay: arg('replay'),
  replayHash: arg('replay-hash'),
  out: arg('out'),
};
// A picture matches when at most 0.5 % of its pixels differ by more than 8 in a channel
// and the mean difference over all channels stays under 1 (of 255).
const TOLERANCE = { share: 0.005, step: 8, mean: 1.0 };

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The key script's events: frame -> entries, in file order.
function readScript(file) {
  const events = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line || line.startsWith('@')) continue;
    const [frame, entry] = line.split(/\s+/);
    events.push({ frame: Number(frame), entry });
  }
  return events;
}

// A key entry as the keyboard makes it: arrows press (…1) and release (…2).
const ARROWS = { Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight' };
async function typeEntry(page, entry) {
  const arrow = /^Key(Up|Down|Left|Right)([12])$/.exec(entry);
  if (arrow) {
    if (arrow[2] === '1') await page.keyboard.down(ARROWS[arrow[1]]);
    else await page.keyboard.up(ARROWS[arrow[1]]);
    return;
  }
  const keys = { KeyEnter: 'Enter', KeyBack: 'Escape', KeyMenu: 'Tab', KeyYinUp: 'PageUp', KeyYinDown: 'PageDown', KeyShouB: 'c' };
  if (!keys[entry]) throw new Error('no key for ' + entry);
  await page.keyboard.press(keys[entry]);
}

async function launch() {
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
                '--autoplay-policy=no-user-gesture-required', '--window-size=1280,720'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium refuses root otherwise
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
                            defaultViewport: { width: 1280, height: 720 } });
}

// Opens the page and waits for the game to start (and, unless it is stepped by hand, for
// its first frame). `setup` runs in the page before any of its scripts.
async function open(context, query, setup, setupArg, viewport) {
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  page.consoleLines = [];
  page.stageRequests = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('pageerror: ' + e.message));
  page.on('request', (r) => { if (r.url().includes('/stages/')) page.stageRequests.push(path.basename(r.url())); });
  if (setup) await page.evaluateOnNewDocument(setup, setupArg);
  await page.goto(opt.url + (query ? '?' + query : ''));
  await waitStarted(page);
  return page;
}

async function waitStarted(page) {
  await page.waitForFunction(() => window.skyfrontPage && skyfrontPage.started() &&
                                   (skyfrontPage.manualSteps || skyfrontPage.firstFrameMs > 0), { timeout: 60000 });
}

// Steps the game by hand up to `frame` (a stage's backgrounds may hold it for a moment).
async function stepTo(page, frame) {
  for (let spins = 0; ; spins++) {
    const now = await page.evaluate(() => skyfrontPage.frame());
    if (now >= frame) return now;
    if (spins > 2000) throw new Error('the game stopped stepping at frame ' + now);
    const ran = await page.evaluate((n) => skyfrontPage.step(n), frame - now);
    if (!ran) await sleep(10);
  }
}

// The canvas against a native picture, in the page: both as RGBA, compared channel by channel.
async function compareWithNative(page, frame) {
  return page.evaluate(async (url, step) => {
    const canvas = document.getElementById('canvas');
    const w = canvas.width, h = canvas.height;
    const mine = canvas.getContext('2d').getImageData(0, 0, w, h).data;
    const blob = await (await fetch(url)).blob();
    const img = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    if (img.width !== w || img.height !== h) return { error: 'sizes ' + img.width + 'x' + img.height + ' and ' + w + 'x' + h };
    const c = new OffscreenCanvas(w, h).getContext('2d');
    c.drawImage(img, 0, 0);
    const theirs = c.getImageData(0, 0, w, h).data;
    let off = 0, sum = 0;
    for (let i = 0; i < mine.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(mine[i + k] - theirs[i + k]);
        sum += d;
        if (d > worst) worst = d;
      }
      if (worst > step) off++;
    }
    return { share: off / (w * h), mean: sum / (w * h * 3), png: off ? canvas.toDataURL('image/png') : null };
  }, opt.native + '/shot_' + frame + '.png', TOLERANCE.step);
}

async function journey(browser) {
  const page = await open(browser.defaultBrowserContext(),
    'steps=manual&arg=--seed&arg=20270101&arg=--date&arg=2027-01-01&arg=--autopilot&arg=--invincible');
  const events = readScript(opt.keys);
  const last = 2040;
  let worst = { share: 0, mean: 0, frame: 0 }, compared = 0, matched = 0;
  let next = 0;
  for (let frame = 0; frame <= last;) {
    while (next < events.length && events[next].frame === frame) await typeEntry(page, events[next++].entry);
    if (frame > 0 && frame % 60 === 0) {
      const r = await compareWithNative(page, frame);
      compared++;
      if (r.error) {
        check(false, 'frame ' + frame + ': ' + r.error);
      } else {
        if (r.share > worst.share) worst = { share: r.share, mean: r.mean, frame };
        const ok = r.share <= TOLERANCE.share && r.mean < TOLERANCE.mean;
        if (ok) matched++;
        if (r.png) fs.writeFileSync(path.join(opt.out, 'browser_' + frame + '.png'), Buffer.from(r.png.split(',')[1], 'base64'));
        if (!ok) console.log('     frame ' + frame + ': ' + (r.share * 100).toFixed(2) + ' % of pixels differ, mean ' + r.mean.toFixed(2));
      }
    }
    if (frame === last) break;
    const stop = Math.min(last, next < events.length ? events[next].frame : last, (Math.floor(frame / 60) + 1) * 60);
    frame = await stepTo(page, stop);
  }
  check(matched === compared && compared === 34,
        'journey: ' + matched + ' of ' + compared + ' pictures match the native run (worst: ' +
        (worst.share * 100).toFixed(3) + ' % of pixels at frame ' + worst.frame + ')');
  const screen = await page.evaluate(() => skyfrontPage.storeValue('nowIndex'));
  check(screen === 1, 'journey: the stage select wrote nowIndex 1');
  const coins = await page.evaluate(() => skyfrontPage.storeValue('jinbi_num'));
  check(coins === opt.coins, 'journey: the daily reward paid the same coins as on the desktop (' + coins + ')');
  check(JSON.stringify(page.stageRequests) === JSON.stringify(['bj_11.jpg', 'bj_12.jpg']),
        'journey: only stage 1\'s backgrounds were fetched (' + page.stageRequests.join(' ') + ')');
  const audio = await page.evaluate(async () => {
    const sdl = Module.SDL2 || {};
    const ctx = sdl.audioContext;
    if (!ctx) return { state: 'no audio context' };
    const t0 = ctx.currentTime;
    await new Promise((r) => setTimeout(r, 300));
    return { state: ctx.state, rate: ctx.sampleRate, advanced: ctx.currentTime > t0,
             mixing: !!(sdl.audio && sdl.audio.scriptProcessorNode) };
  });
  check(audio.state === 'running' && audio.advanced && audio.mixing,
        'journey: the sound runs (Web Audio ' + audio.state + ' at ' + audio.rate + ' Hz, fed by SDL\'s mixer: ' + audio.mixing + ')');
  const log = page.consoleLines.join('\n');
  check(!/^(WARN|ERROR)/m.test(log) && !/pageerror/.test(log),
        'journey: no warning or error in the log');
  await page.waitForFunction(() => !skyfrontPage.savePending(), { timeout: 10000 });
  const saves = await page.evaluate(() => skyfrontPage.saves);
  check(saves > 0, 'journey: the profile was saved to the browser\'s storage (' + saves + ' saves)');
  return page;
}

async function profileKept(browser, page) {
  await page.goto(opt.url); // a reload, stepping by itself this time
  await waitStarted(page);
  const afterReload = await page.evaluate(() => skyfrontPage.storeValue('jinbi_num'));
  check(afterReload === opt.coins, 'profile: a reload keeps the ' + opt.coins + ' coins (' + afterReload + ')');
  await page.close();
  const tab = await open(browser.defaultBrowserContext(), '');
  const inNewTab = await tab.evaluate(() => skyfrontPage.storeValue('jinbi_num'));
  check(inNewTab === opt.coins, 'profile: a new tab keeps them too (' + inNewTab + ')');
  await tab.close();
}

// A pretend gamepad the page sees through the Gamepad API; window.__pad.press(i) holds
// button i for a moment.
function fakeGamepad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, buttons,
                axes: [0, 0, 0, 0] };
  navigator.getGamepads = () => [pad, null, null, null];
  window.skyfrontLobbyCalls = 0;
  window.skyfrontLobby = () => { window.skyfrontLobbyCalls++; };
  window.__pad = {
    connect() { window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: pad })); },
    set(i, down) { buttons[i].pressed = down; buttons[i].value = down ? 1 : 0; pad.timestamp++; },
  };
}

async function lobby(browser) {
  // A page taller than 16:9: the game is letterboxed with 40-pixel bars above and below.
  const page = await open(browser.defaultBrowserContext(), 'steps=manual', fakeGamepad, undefined,
                          { width: 1280, height: 800 });
  const calls = () => page.evaluate(() => window.skyfrontLobbyCalls);
  await page.evaluate(() => window.__pad.connect());
  await stepTo(page, 150); // the main menu
  await page.keyboard.press('Escape');
  await stepTo(page, 160);
  check(await calls() === 1, 'lobby: Back on the main menu reached window.skyfrontLobby');
  await page.evaluate(() => window.__pad.set(1, true)); // B
  await stepTo(page, 162);
  await page.evaluate(() => window.__pad.set(1, false));
  await stepTo(page, 170);
  check(await calls() === 2, 'lobby: a gamepad\'s B on the main menu reached it too');
  // The TV remotes' Back as the platforms send it: by key code or by key name.
  const backs = [{ key: 'XF86Back', keyCode: 10009 }, { key: 'Unidentified', keyCode: 461 },
                 { key: 'GoBack', keyCode: 0 }, { key: 'BrowserBack', keyCode: 0 }];
  let frame = 170, want = 2;
  for (const back of backs) {
    await page.evaluate((k) => {
      for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, Object.assign({ bubbles: true }, k)));
    }, back);
    frame += 10;
    await stepTo(page, frame);
    check(await calls() === ++want, 'lobby: the TV remote\'s Back (' + back.key + ', ' + back.keyCode + ') acts as Back');
  }
  // The mouse is the touch screen: reveal the menu, then click its exit item (440, 97 in
  // design points, origin bottom left), through the letterbox.
  await page.keyboard.press('Enter');
  await stepTo(page, frame + 60);
  await page.mouse.click(440, 800 - 40 - 97);
  await stepTo(page, frame + 70);
  check(await calls() === want + 1, 'lobby: a click on the menu\'s exit item, through the letterbox, reached it');
  await page.close();
}

async function storage(browser) {
  const cases = [
    ['refused', () => { Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused by the test', 'SecurityError'); } }); }],
    ['full', () => { IDBObjectStore.prototype.put = function () { throw new DOMException('the test filled it', 'QuotaExceededError'); }; }],
  ];
  for (const [name, setup] of cases) {
    const context = await browser.createBrowserContext();
    const page = await open(context, 'steps=manual&arg=--date&arg=2027-01-01', setup);
    for (const [frame, key] of [[130, 'Enter'], [170, 'Enter'], [250, 'Enter'], [400, null]]) {
      await stepTo(page, frame);
      if (key) await page.keyboard.press(key); // menu, start, claim: the claim commits
    }
    const r = await page.evaluate(() => ({ notices: skyfrontPage.notices, coins: skyfrontPage.storeValue('jinbi_num') }));
    check(r.notices.length === 1 && r.coins > 0,
          'storage ' + name + ': one message ("' + (r.notices[0] || '').slice(0, 50) + '…") and the game goes on (' +
          r.coins + ' coins)');
    await context.close();
  }
}

// The TV remotes' battle keys, as each platform sends them, reach the game's key entries
// (each entry writes its log line in battle).
async function remoteKeys(browser) {
  const page = await open(browser.defaultBrowserContext(), 'steps=manual&arg=--battle&arg=1&arg=--invincible');
  await stepTo(page, 200);
  const cases = [
    [{ key: 'ChannelUp', keyCode: 427 }, 'lu_1dazhao'],
    [{ key: 'ChannelDown', keyCode: 428 }, 'lu_3menghuo'],
    [{ key: 'ColorF0Red', keyCode: 403 }, 'lu_5dun'],
    [{ key: 'PageUp', keyCode: 33 }, 'lu_1dazhao'], // the other platform's channel keys
    [{ key: 'PageDown', keyCode: 34 }, 'lu_3menghuo'],
  ];
  let frame = 200;
  for (const [key, line] of cases) {
    const before = page.consoleLines.filter((l) => l.endsWith(line)).length;
    if (key.keyCode === 33 || key.keyCode === 34) {
      await page.keyboard.press(key.key);
    } else {
      await page.evaluate((k) => {
        for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, Object.assign({ bubbles: true }, k)));
      }, key);
    }
    frame += 30;
    await stepTo(page, frame);
    const after = page.consoleLines.filter((l) => l.endsWith(line)).length;
    check(after === before + 1, 'remote keys: ' + key.key + ' (' + key.keyCode + ') in battle gives ' + line);
  }
  await page.close();
}

// A stored profile that is not a store: the game starts empty, and the page keeps the
// bad copy in the browser's storage (moved aside, never deleted).
async function corruptProfile(browser) {
  const context = await browser.createBrowserContext();
  let page = await open(context, 'steps=manual');
  const junk = 'this is not an SQLite file';
  await page.evaluate((text) => new Promise((resolve, reject) => {
    const request = indexedDB.open('skyfront', 1);
    request.onsuccess = () => {
      const tx = request.result.transaction('files', 'readwrite');
      tx.objectStore('files').put(new TextEncoder().encode(text).buffer, '/profile/profile.sqlite');
      tx.oncomplete = resolve;
      tx.onabort = () => reject(tx.error);
    };
  }), junk);
  await page.close();
  page = await open(context, 'steps=manual');
  await stepTo(page, 10);
  await page.waitForFunction(() => !skyfrontPage.savePending(), { timeout: 10000 });
  const kept = await page.evaluate(() => new Promise((resolve) => {
    const request = indexedDB.open('skyfront', 1);
    request.onsuccess = () => {
      const get = request.result.transaction('files', 'readonly').objectStore('files').get('/profile/profile.sqlite.bad-1');
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result) : null);
    };
  }));
  const said = page.consoleLines.some((l) => /not a valid store .* moved it aside/.test(l));
  check(kept === junk && said, 'storage corrupt: the bad profile is moved aside with one log line and kept in ' +
        'the browser\'s storage (' + (kept === junk ? 'profile.sqlite.bad-1' : 'not kept') + ')');
  await context.close();
}

// requestAnimationFrame replaced by a timer at `hz`.
function displayAt(hz) {
  window.requestAnimationFrame = (cb) => setTimeout(() => cb(performance.now()), 1000 / hz);
}

async function timing(browser) {
  for (const hz of [125, 20]) {
    const page = await open(browser.defaultBrowserContext(), '', displayAt, hz);
    const at = () => page.evaluate(() => ({ t: performance.now(), f: skyfrontPage.frame() }));
    await sleep(300);
    const a = await at();
    await sleep(2000);
    const b = await at();
    const rate = (b.f - a.f) / ((b.t - a.t) / 1000);
    // A display rate leaking into the game would show as 125 or 20 steps a second (or twice
    // 60). A loaded machine moves the figure a little: a stall longer than the quarter
    // second the game catches up loses steps, a catch-up just inside the window adds some.
    check(rate > 48 && rate < 70, 'timing: display at ' + hz + ' Hz, the game steps ' + rate.toFixed(1) + ' times a second');
    await page.close();
  }
}

async function replay(browser) {
  const page = await open(browser.defaultBrowserContext(),
    'steps=manual&file=' + encodeURIComponent(opt.replay) + '&arg=--replay&arg=/input/' + path.basename(opt.replay));
  const started = Date.now();
  for (let spins = 0; ; spins++) {
    const r = await page.evaluate(() => skyfrontPage.exitStatus !== null ? -1 : skyfrontPage.step(600));
    if (r < 0) break;
    if (!r) await sleep(10);
    if (spins > 10000) throw new Error('the replay did not end');
  }
  const r = await page.evaluate(() => ({ status: skyfrontPage.exitStatus, log: skyfrontPage.log.join('\n') }));
  const verdict = (/skyfront: replay .*/.exec(r.log) || ['(no verdict)'])[0];
  check(r.status === 0 && verdict.includes('state hash ' + opt.replayHash + ', same as recorded'),
        'replay: ' + verdict.replace(/^skyfront: /, '') + ' (desktop: ' + opt.replayHash + ', ' +
        ((Date.now() - started) / 1000).toFixed(1) + ' s)');
  await page.close();
}

(async () => {
  fs.mkdirSync(opt.out, { recursive: true });
  const browser = await launch();
  try {
    const page = await journey(browser);
    await profileKept(browser, page);
    await lobby(browser);
    await remoteKeys(browser);
    await storage(browser);
    await corruptProfile(browser);
    await timing(browser);
    await replay(browser);
  } catch (e) {
    check(false, 'the browser test stopped: ' + (e.stack || e));
  } finally {
    await browser.close();
  }
  console.log(failures ? failures + ' check(s) failed' : 'all browser checks passed');
  process.exit(failures ? 1 : 0);
})();
