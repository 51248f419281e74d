// page.js - the page's side of the web host, run before the program (emcc --pre-js).
//
// - the command line, from the page's address: ?size=WxH&seed=N&script=TEXT&frames=N&speed=K&start=table
//   (a script turns on the fixed-step mode, see main.cpp);
// - the stored settings: the settings folder read back from IndexedDB before the program starts
//   (storage.js, which also keeps one live tab); `crapsSyncStorage` stores it, one store at a time;
// - the sound player behind WebAudio.cpp (`Module.crapsAudio`);
// - the canvas layout: the game's layout box fitted into the page, at the device's pixel density;
// - a lost WebGL context asked back, and the game told of its loss and of its return;
// - what tests and benchmarks read: crapsScene(), crapsState (lastTouch: the scene point of the
//   last touch the game was given), crapsAudioState().
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var params = new URLSearchParams(location.search);
  var args = [];
  ['size', 'seed', 'frames', 'speed', 'start'].forEach(function (name) {
    if (params.has(name)) args.push('--' + name, params.get(name));
  });
  if (params.has('script')) args.push('--script', '/script.txt');
  if (params.get('saving') === '1') args.push('--saving');
  var settingsFolder = '/home/web_user/.config/craps-table';
  args.push('--settings', settingsFolder + '/settings.plist');
  Module.arguments = args;
  window.crapsState = { frames: 0, steps: 0, firstFrameAt: 0, done: false, dumps: {}, shots: {}, storageWrites: 0,
    lastTouch: null, frameMs: [], pumpMs: 0 };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The file system's rename leaves the file it replaces in its table of names, contents and all,
    // for good: every save (written aside, then renamed over the old file) kept the old file's
    // bytes. The replaced file leaves the table here (open descriptors keep their own reference).
    var rename = FS.rename;
    FS.rename = function (oldPath, newPath) {
      var replaced = null;
      try { replaced = FS.lookupPath(newPath).node; } catch (e) {}
      rename(oldPath, newPath);
      if (replaced && !FS.isDir(replaced.mode) && FS.lookupPath(newPath).node !== replaced) FS.hashRemoveNode(replaced);
    };
    if (params.has('script')) FS.writeFile('/script.txt', params.get('script'));
    FS.mkdirTree(settingsFolder);
    addRunDependency('stored-settings');
    Module.crapsStorage.start(settingsFolder, function () { removeRunDependency('stored-settings'); });
  });

  // The WebGL context is made while the program and its data download (making it is the longest
  // single task of the load), with the attributes the program asks for; the program's own request
  // then gets this context.
  setTimeout(function () {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.getContext) return;
    try {
      canvas.getContext('webgl', { alpha: false, depth: false, stencil: false, antialias: false,
                                   preserveDrawingBuffer: params.has('script') });
    } catch (e) {}
  }, 0);

  // The stored game is read while the program downloads (storage.js runs after this file).
  setTimeout(function () { Module.crapsStorage.begin(settingsFolder); }, 0);

  // One store to IndexedDB at a time (storage.js); a request made during one is run after it.
  var syncing = false, again = false;
  Module.crapsSyncStorage = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.crapsStorage.store(function (err, stored) {
      syncing = false;
      if (err) console.warn('craps: the settings cannot be stored (' + err + ')');
      else if (stored) window.crapsState.storageWrites++;
      if (again) { again = false; Module.crapsSyncStorage(); }
    });
  };

  // The canvas is placed where the game's fit puts the layout box in the page (CSS pixels, from
  // the page's top-left); its pixel size is its CSS size times the device pixel ratio, so the
  // scene is drawn at the size it is shown. Returns the pixel size as width * 65536 + height.
  Module.crapsLayout = function (left, top, cssW, cssH) {
    var canvas = Module.canvas;
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(cssW * ratio)), h = Math.max(1, Math.round(cssH * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    // The page's full-screen control keeps off the box (app.js).
    if (window.crapsApp && window.crapsApp.placeFullScreenControl) window.crapsApp.placeFullScreenControl();
    return w * 65536 + h;
  };

  // --- sound ------------------------------------------------------------------------------
  var Ctx = window.AudioContext || window.webkitAudioContext;
  var audio = {
    ctx: null, buffers: {}, decoding: {}, musicGain: null, effectGain: null,
    music: null,            // {path, loop, source, startedAt, offset, paused}
    effects: [],            // live effect sources: {path, source, startedAt, offset}
    pausedEffects: null,    // effects stopped by pauseEffects: {path, offset}
    effectsStarted: 0, effectsRequested: 0, musicStarts: 0
  };
  Module.crapsAudio = audio;

  function context() {
    if (!audio.ctx && Ctx) {
      audio.ctx = new Ctx();
      audio.musicGain = audio.ctx.createGain();
      audio.effectGain = audio.ctx.createGain();
      audio.musicGain.connect(audio.ctx.destination);
      audio.effectGain.connect(audio.ctx.destination);
    }
    return audio.ctx;
  }
  // A file as the browser can decode it: CAF names play the WAV copy made with the package.
  function playable(path) { return path.replace(/\.caf$/i, '.wav'); }

  // The long sounds nothing before the menu plays (the music, the ambience, the table's longest
  // effects) are not in the data package: they are fetched after the first frame
  // (`afterFirstFrame`), or when first played.
  function streamed(path) {
    var site = window.crapsSite;
    return (site && site.sounds && site.sounds[path]) || '';
  }
  // The bytes of a file (in the data package, or fetched); `then` gets an ArrayBuffer or null.
  function bytesOf(path, then) {
    var address = streamed(path);
    if (address) {
      fetch(address).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(then, function (err) {
        console.warn('craps: cannot fetch ' + path + ' (' + err + ')');
        then(null);
      });
      return;
    }
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { bytes = null; }
    then(bytes ? bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) : null);
  }
  // Decodes a file once; `then` gets the buffer (or null).
  function load(path, then) {
    path = playable(path);
    if (audio.buffers[path]) return then(audio.buffers[path]);
    if (audio.decoding[path]) return audio.decoding[path].push(then);
    var ctx = context();
    if (!ctx) {
      console.warn('craps: no sound ' + path);
      return then(null);
    }
    audio.decoding[path] = [then];
    bytesOf(path, function (copy) {
      if (copy) decode(ctx, path, copy);
      else {
        console.warn('craps: no sound ' + path);
        var waiting = audio.decoding[path];
        delete audio.decoding[path];
        waiting.forEach(function (f) { f(null); });
      }
    });
  }
  function decode(ctx, path, copy) {
    ctx.decodeAudioData(copy, function (buffer) {
      audio.buffers[path] = buffer;
      var waiting = audio.decoding[path];
      delete audio.decoding[path];
      waiting.forEach(function (f) { f(buffer); });
    }, function (err) {
      console.warn('craps: cannot decode ' + path + ' (' + err + ')');
      var waiting = audio.decoding[path];
      delete audio.decoding[path];
      waiting.forEach(function (f) { f(null); });
    });
  }
  // Nothing of the sound is made before the first frame, which draws none of it (making the audio
  // context alone takes tens of milliseconds): a folder the program asks to have decoded waits for
  // it, and after it the streamed sounds are fetched, so that the menu's music starts as soon as it
  // is in (`afterFirstFrame`).
  var firstFrameDrawn = false, preloads = [];
  function preload(folder) {
    try {
      FS.readdir(folder).forEach(function (name) {
        if (/\.(mp3|wav)$/i.test(name)) load(folder + '/' + name, function () {});
      });
    } catch (e) {}
  }
  audio.preload = function (folder) {
    if (firstFrameDrawn) preload(folder);
    else preloads.push(folder);
  };
  audio.afterFirstFrame = function () {
    if (firstFrameDrawn) return;
    firstFrameDrawn = true;
    var site = window.crapsSite;
    Object.keys((site && site.sounds) || {}).forEach(function (path) { load(path, function () {}); });
    preloads.splice(0).forEach(preload);
  };

  function startMusic(m) {
    load(m.path, function (buffer) {
      if (audio.music !== m || m.paused || m.source || !buffer) return;
      var src = audio.ctx.createBufferSource();
      src.buffer = buffer;
      src.loop = m.loop;
      src.connect(audio.musicGain);
      var offset = m.offset % buffer.duration;
      src.start(0, offset);
      m.source = src;
      m.startedAt = audio.ctx.currentTime - offset;
      audio.musicStarts++;
      src.onended = function () { if (m.source === src && !m.loop) m.source = null; };
    });
  }
  function silenceMusic(m) {
    if (!m || !m.source) return;
    m.offset = audio.ctx.currentTime - m.startedAt;
    var src = m.source;
    m.source = null;
    try { src.stop(); } catch (e) {}
  }
  audio.playMusic = function (path, loop) {
    audio.stopMusic();
    audio.music = { path: path, loop: loop, source: null, startedAt: 0, offset: 0, paused: false };
    startMusic(audio.music);
  };
  audio.stopMusic = function () {
    silenceMusic(audio.music);
    audio.music = null;
  };
  audio.pauseMusic = function () {
    if (!audio.music) return;
    audio.music.paused = true;
    silenceMusic(audio.music);
  };
  audio.resumeMusic = function () {
    if (!audio.music || !audio.music.paused) return;
    audio.music.paused = false;
    startMusic(audio.music);
  };

  // An effect still on its way when it is played sounds only if it comes in soon after: later it
  // would belong to nothing on the screen.
  var LATE_EFFECT_MS = 250;
  function startEffect(path, offset) {
    var asked = performance.now();
    load(path, function (buffer) {
      if (!buffer || audio.pausedEffects) return;
      if (performance.now() - asked > LATE_EFFECT_MS) return;
      var src = audio.ctx.createBufferSource();
      src.buffer = buffer;
      src.connect(audio.effectGain);
      src.start(0, offset);
      var live = { path: path, source: src, startedAt: audio.ctx.currentTime - offset };
      audio.effects.push(live);
      audio.effectsStarted++;
      src.onended = function () {
        var i = audio.effects.indexOf(live);
        if (i >= 0) audio.effects.splice(i, 1);
      };
    });
  }
  audio.playEffect = function (path) {
    audio.effectsRequested++;
    if (!audio.pausedEffects) startEffect(path, 0);
  };
  audio.pauseEffects = function () {
    if (audio.pausedEffects) return;
    var ctx = audio.ctx;
    audio.pausedEffects = audio.effects.map(function (e) {
      try { e.source.stop(); } catch (err) {}
      return { path: e.path, offset: ctx.currentTime - e.startedAt };
    });
    audio.effects = [];
  };
  audio.resumeEffects = function () {
    var paused = audio.pausedEffects;
    audio.pausedEffects = null;
    (paused || []).forEach(function (e) { startEffect(e.path, e.offset); });
  };

  // Browsers start audio only from a person's gesture.
  function unlock() {
    var ctx = context();
    if (ctx && ctx.state !== 'running') ctx.resume();
  }
  ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlock, { capture: true, passive: true });
  });

  window.crapsAudioState = function () {
    return {
      state: audio.ctx ? audio.ctx.state : 'none',
      currentTime: audio.ctx ? audio.ctx.currentTime : 0,
      decoded: Object.keys(audio.buffers).length,
      musicPlaying: !!(audio.music && audio.music.source),
      music: audio.music ? audio.music.path : '',
      musicStarts: audio.musicStarts,
      effectsRequested: audio.effectsRequested,
      effectsStarted: audio.effectsStarted,
      effectsPlaying: audio.effects.length
    };
  };

  // --- page events --------------------------------------------------------------------------
  // The program's exports exist as names before the WebAssembly is ready; called then (a phone
  // resizes its page while it loads), they read an export of nothing and throw.
  var programReady = false;
  var onReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () { programReady = true; if (onReady) onReady(); };
  window.addEventListener('resize', function () { if (programReady) Module._web_resized(); });
  // A change of pixel ratio alone (a zoom, a window moved to a denser screen) lays the canvas out
  // again too.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var changed = function () {
      if (programReady) Module._web_resized();
      watchRatio();
    };
    if (query.addEventListener) query.addEventListener('change', changed, { once: true });
  })();
  window.addEventListener('pagehide', function () { if (programReady) Module._web_page_hidden(1); });
  window.addEventListener('pageshow', function (e) { if (e.persisted && programReady) Module._web_page_hidden(0); });
  // A lost WebGL context is asked back (preventDefault) and the game waits for it (main.cpp); once
  // restored, the pictures the page decodes itself are decoded again before the game rebuilds.
  var canvas = Module.canvas || document.getElementById('canvas');
  if (canvas) {
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      if (programReady) Module._web_context_lost();
    }, false);
    canvas.addEventListener('webglcontextrestored', function () {
      if (!programReady) return;
      var pictures = window.crapsPictures;
      if (pictures && pictures.contextRestored) pictures.contextRestored(function () { Module._web_context_restored(); });
      else Module._web_context_restored();
    }, false);
  }
  Module.crapsTouched = function (x, y) { window.crapsState.lastTouch = { x: x, y: y }; };
  Module.crapsStoreShot = function (name, rgba, width, height) {
    window.crapsState.shots[name] = { width: width, height: height, rgba: HEAPU8.slice(rgba, rgba + width * height * 4) };
  };
  window.crapsScene = function () { return UTF8ToString(Module._web_scene_dump()); };
  // The strategy lab: the report's JSON of a plan's text (or "line N: reason").
  window.crapsLab = function (plan, sessions, seed) {
    var bytes = new TextEncoder().encode(plan);
    var at = Module._web_lab_buffer(bytes.length);
    HEAPU8.set(bytes, at);
    return UTF8ToString(Module._web_lab_run(at, bytes.length, sessions, seed));
  };
})();
