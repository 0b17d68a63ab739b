// The page around the game: downloads it behind a loading bar, keeps the profile in the
// browser's storage (IndexedDB), passes the TV remotes' own keys to the game, answers the
// game's lobby call, fetches each stage's backgrounds when the game asks for them, and
// lets the sound start at the first key or touch.
//
// Address options:  ?arg=X&arg=Y   program arguments (as on the desktop command line)
//                   ?file=URL      fetched into /input/<name> before the start (a replay ...)
//                   ?renderer=gpu|raster   force WebGL or our own rasteriser
//                   ?steps=manual  the game steps only when skyfrontPage.step(n) is called
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const PROFILE = '/profile/profile.sqlite';
  const started = performance.now();

  // ---- messages ----
  const notice = document.getElementById('notice');
  let noticeTimer = 0;
  function showNotice(text, seconds) {
    notice.textContent = text;
    notice.hidden = false;
    page.notices.push(text);
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, (seconds || 6) * 1000);
  }

  // ---- the profile in IndexedDB: one record per file, holding its bytes ----
  const storage = {
    db: null,
    kept: new Set(), // the files already in IndexedDB that never change (moved-aside copies)
    warned: false,
    saving: false,
    again: false,
  };

  // One message for the whole visit; later commits still try to save (a full storage may
  // have room again).
  function storageRefused(why, full) {
    console.warn('skyfront: profile storage: ' + why);
    if (storage.warned) return;
    storage.warned = true;
    showNotice((full ? 'The browser\'s storage for this page is full' : 'This browser refuses to keep the game\'s progress') +
               ' (' + why + '). You can play on, but what you earn now is lost when the page closes.', 10);
  }

  function openStorage() {
    return new Promise((resolve) => {
      let request;
      try {
        if (!window.indexedDB) throw new Error('no IndexedDB');
        request = indexedDB.open('skyfront', 1);
      } catch (e) {
        storageRefused(e.message || String(e));
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => {
        storageRefused(request.error ? request.error.message : 'cannot open');
        resolve(null);
      };
    });
  }

  // Every file kept under /profile/: the store, and any copy the game moved aside because
  // it was not a valid store (kept, never deleted).
  function readProfile(db) {
    return new Promise((resolve) => {
      if (!db) return resolve([]);
      try {
        const files = db.transaction('files', 'readonly').objectStore('files');
        const keys = files.getAllKeys();
        const values = files.getAll();
        values.onsuccess = () => resolve(keys.result.map((name, i) => ({ name, bytes: new Uint8Array(values.result[i]) }))
          .filter((f) => f.name.startsWith('/profile/')));
        values.onerror = () => {
          storageRefused(values.error ? values.error.message : 'cannot read');
          resolve([]);
        };
      } catch (e) {
        storageRefused(e.message || String(e));
        resolve([]);
      }
    });
  }

  // Called after each commit of the store: the whole file goes to IndexedDB. Commits that
  // come while a save runs are folded into one more save afterwards.
  function saveProfile() {
    if (!storage.db) return;
    if (storage.saving) {
      storage.again = true;
      return;
    }
    // The store itself, and once each the copies moved aside (journals belong to a commit
    // in progress and are not kept).
    const files = [];
    try {
      for (const name of Module.FS.readdir('/profile')) {
        const full = '/profile/' + name;
        if (!name.startsWith('profile.sqlite') || /-(journal|wal|shm)$/.test(name)) continue;
        if (full !== PROFILE && storage.kept.has(full)) continue;
        files.push({ name: full, bytes: Module.FS.readFile(full) });
      }
    } catch (e) {
      return; // no folder: nothing to keep
    }
    if (!files.length) return; // the store runs from memory
    storage.saving = true;
    const done = (ok, error) => {
      storage.saving = false;
      if (ok) page.saves++;
      else storageRefused(error ? error.name + ': ' + error.message : 'write failed',
                          error && error.name === 'QuotaExceededError');
      if (ok && storage.again) {
        storage.again = false;
        saveProfile();
      }
    };
    try {
      const tx = storage.db.transaction('files', 'readwrite');
      for (const f of files) tx.objectStore('files').put(f.bytes.slice().buffer, f.name);
      tx.oncomplete = () => {
        for (const f of files) storage.kept.add(f.name);
        done(true);
      };
      tx.onabort = () => done(false, tx.error);
    } catch (e) {
      done(false, e);
    }
  }

  // ---- downloads with progress ----
  async function download(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    if (!response.body || !response.body.getReader) {
      const all = new Uint8Array(await response.arrayBuffer());
      onBytes(all.length);
      return all;
    }
    const reader = response.body.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      total += value.length;
      onBytes(value.length);
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.length;
    }
    return all;
  }

  function addScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.body.appendChild(s);
    });
  }

  // ---- the stages' backgrounds, fetched when the game asks ----
  let manifest = { stages: {} };
  const stageFetches = {};
  function fetchStage(stage) {
    if (stageFetches[stage]) return;
    const names = manifest.stages[String(stage)] || [];
    page.stageFetches.push(stage);
    stageFetches[stage] = Promise.all(names.map(async (name) => {
      const bytes = await download('stages/' + name, () => {});
      Module.FS.writeFile('/assets/' + name, bytes);
    })).then(() => true, (e) => {
      console.warn('skyfront: stage ' + stage + ' backgrounds: ' + e.message);
      return false;
    }).then((ok) => Module.ccall('skyfront_web_stage_ready', null, ['number', 'number'], [stage, ok ? 1 : 0]));
  }

  // ---- keys the browser's keyboard events carry for TV remotes ----
  // Arrows, Enter, Escape, Backspace, PageUp/PageDown (which are also one platform's channel
  // keys) reach the game through SDL as on the desktop; these are the remotes' own.
  const remoteKeys = {
    codes: { 10009: 'KeyBack', 461: 'KeyBack', 427: 'KeyYinUp', 428: 'KeyYinDown', 403: 'KeyShouB' },
    names: {
      GoBack: 'KeyBack', BrowserBack: 'KeyBack', XF86Back: 'KeyBack',
      ChannelUp: 'KeyYinUp', ChannelDown: 'KeyYinDown', ColorF0Red: 'KeyShouB',
    },
  };
  function remoteEntry(e) {
    return remoteKeys.names[e.key] || remoteKeys.codes[e.keyCode] || null;
  }
  window.addEventListener('keydown', (e) => {
    const entry = remoteEntry(e);
    if (!entry) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat && page.running) Module.ccall('skyfront_web_key', null, ['string'], [entry]);
  }, true);
  window.addEventListener('keyup', (e) => {
    if (!remoteEntry(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);
  // A TV platform that delivers the channel and colour keys only to apps that ask for them.
  try {
    if (window.tizen && tizen.tvinputdevice) {
      ['ChannelUp', 'ChannelDown', 'ColorF0Red'].forEach((k) => tizen.tvinputdevice.registerKey(k));
    }
  } catch (e) {
    console.warn('skyfront: remote keys not registered: ' + e.message);
  }

  // Browsers hold audio until the player acts: the first key, click or touch lets it start.
  function resumeAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  ['keydown', 'mousedown', 'touchstart', 'pointerdown'].forEach((type) =>
    window.addEventListener(type, resumeAudio, { capture: true, passive: true }));

  // ---- the game's calls into the page ----
  const page = {
    running: false,
    firstFrameMs: -1,
    saves: 0,
    notices: [],
    stageFetches: [],
    lobbyCalls: 0,
    manualSteps: query.get('steps') === 'manual',
    renderer: query.get('renderer') || '',
    // True where WebGL runs on the CPU (SwiftShader, llvmpipe): our own rasteriser is far
    // cheaper there.
    graphicsOnCpu() {
      try {
        const gl = document.createElement('canvas').getContext('webgl');
        if (!gl) return true;
        const info = gl.getExtension('WEBGL_debug_renderer_info');
        const name = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
        return /swiftshader|llvmpipe|softpipe|software/i.test(name);
      } catch (e) {
        return true;
      }
    },
    firstFrame() {
      page.firstFrameMs = performance.now();
      document.getElementById('loading').hidden = true;
      console.log('skyfront: first frame ' + (page.firstFrameMs - started).toFixed(0) + ' ms after the page script, ' +
                  page.firstFrameMs.toFixed(0) + ' ms after navigation');
    },
    profileCommitted: saveProfile,
    savePending() { return storage.saving || storage.again; },
    fetchStage,
    // The host's lobby (Back on the main menu, the exit item). An embedding page sets
    // window.skyfrontLobby; without it the page says where the game would go.
    lobby() {
      page.lobbyCalls++;
      if (typeof window.skyfrontLobby === 'function') {
        window.skyfrontLobby();
        return;
      }
      showNotice('Here the game would return to the TV\'s home screen.', 4);
    },
    // Tests and tools.
    started() { return page.running && Module.ccall('skyfront_web_started', 'number', [], []) === 1; },
    // The game's end (a replay's verdict) unwinds out of the step that reached it.
    step(n) {
      try {
        return Module.ccall('skyfront_web_step', 'number', ['number'], [n]);
      } catch (e) {
        if (e && e.name === 'ExitStatus') return 0;
        throw e;
      }
    },
    frame() { return Module.ccall('skyfront_web_frame', 'number', [], []); },
    stateHash() { return Module.ccall('skyfront_web_state_hash', 'string', [], []); },
    storeValue(key) { return Module.ccall('skyfront_web_store_value', 'number', ['string'], [key]); },
    exitStatus: null,
    log: [],
  };
  window.skyfrontPage = page;

  // ---- start ----
  const bar = document.getElementById('loading-bar');
  const barText = document.getElementById('loading-text');
  function fail(e) {
    console.error('skyfront: ' + e.message);
    barText.textContent = 'The game could not load: ' + e.message;
  }

  async function start() {
    const answer = await fetch('files.json');
    if (!answer.ok) throw new Error('files.json: HTTP ' + answer.status);
    manifest = await answer.json();
    const total = manifest.wasm.bytes + manifest.data.bytes;
    let got = 0;
    const progress = (n) => {
      got += n;
      const part = Math.min(1, got / total);
      bar.style.width = (part * 100).toFixed(1) + '%';
      barText.textContent = 'Loading… ' + Math.round(part * 100) + '%';
    };
    const inputs = query.getAll('file').map(async (url) => ({
      name: url.split('/').pop(),
      bytes: await download(url, () => {}),
    }));
    storage.db = await openStorage();
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    const [wasm, data, profileFiles, files] = await Promise.all([
      download(manifest.wasm.url, progress),
      download(manifest.data.url, progress),
      readProfile(storage.db),
      Promise.all(inputs),
    ]);
    window.Module = {
      canvas,
      arguments: query.getAll('arg'),
      wasmBinary: wasm,
      getPreloadedPackage: (name) => (name.endsWith(manifest.data.url) ? data.buffer : null),
      locateFile: (path) => path,
      print: (text) => { page.log.push(text); console.log(text); },
      printErr: (text) => { page.log.push(text); console.warn(text); },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir('/profile');
        for (const f of profileFiles) {
          FS.writeFile(f.name, f.bytes);
          if (f.name !== PROFILE) storage.kept.add(f.name);
        }
        FS.mkdir('/input');
        for (const f of files) FS.writeFile('/input/' + f.name, f.bytes);
      }],
      onRuntimeInitialized: () => { page.running = true; },
      onExit: (status) => { page.exitStatus = status; page.running = false; },
    };
    await addScript(manifest.data.loader);
    await addScript('skyfront.js');
  }

  start().catch(fail);
})();
