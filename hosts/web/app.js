// app.js - the page as an installed tablet app, run before the program (emcc --pre-js).
//
// - the service worker (sw.js), registered once the game has shown and its pictures are in, so
//   that it stores the files the browser has just fetched rather than fetching them a second time
//   at the busiest moment;
// - persistent storage asked for once the game has shown, so that the browser does not evict the
//   bankroll (window.crapsApp.persist records the request and its answer);
// - the screen kept awake while the table is shown (Screen Wake Lock, where the browser has it),
//   taken again when the page comes back from the background;
// - the full-screen control, shown where the page can go full screen and is not already: on the
//   border beside the game's box when the border has room for it, otherwise handed to the game,
//   which shows it on its pause panel (nothing of the page lies over the box).
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var site = window.crapsSite || null;
  var app = window.crapsApp = {
    persist: null,        // {asked: true, granted: bool} once asked
    worker: null,         // 'registered' or the reason it is not
    wakeLock: null,       // 'held', 'released', 'unsupported', or the reason it failed
    tableShown: false
  };

  // --- once the game has shown --------------------------------------------------------------
  function askPersistence() {
    if (!navigator.storage || !navigator.storage.persist) return;
    app.persist = { asked: true, granted: null };
    navigator.storage.persist().then(function (granted) {
      app.persist.granted = granted;
    }, function () {
      app.persist.granted = false;
    });
  }

  function registerWorker() {
    if (!site || !('serviceWorker' in navigator)) {
      app.worker = site ? 'unsupported' : 'no site';
      return;
    }
    // The worker stores the picture set this screen uses.
    var scale = (window.crapsPictures && window.crapsPictures.scale) || '1';
    navigator.serviceWorker.register('sw.js?scale=' + scale, { updateViaCache: 'none' }).then(function () {
      app.worker = 'registered';
    }, function (err) {
      app.worker = 'failed: ' + err;
      console.warn('craps: no offline copy (' + err + ')');
    });
  }

  var shownBefore = window.crapsShown;
  window.crapsShown = function () {
    if (shownBefore) shownBefore();
    askPersistence();
    showFullScreenControl();
    // The worker stores the site once the pictures are in (or at once without streamed pictures).
    if (window.crapsPictures && !window.crapsPictures.complete) window.crapsPictures.onComplete = registerWorker;
    else registerWorker();
  };

  // --- the screen kept awake at the table ------------------------------------------------------
  var lock = null, asking = false;
  function holdWakeLock() {
    if (!app.tableShown || document.visibilityState !== 'visible' || lock || asking) return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) {
      app.wakeLock = 'unsupported';
      return;
    }
    asking = true;
    navigator.wakeLock.request('screen').then(function (sentinel) {
      asking = false;
      lock = sentinel;
      app.wakeLock = 'held';
      sentinel.addEventListener('release', function () {
        if (lock === sentinel) lock = null;
        app.wakeLock = 'released';
        holdWakeLock();  // released by the browser while shown: ask again
      });
      if (!app.tableShown) releaseWakeLock();
    }, function (err) {
      asking = false;
      app.wakeLock = 'refused: ' + (err && err.name);
    });
  }
  function releaseWakeLock() {
    var held = lock;
    lock = null;
    if (held) held.release().catch(function () {});
    app.wakeLock = 'released';
  }
  // The host reports whether the table is the screen shown (main.cpp).
  Module.crapsTableShown = function (shown) {
    app.tableShown = !!shown;
    if (app.tableShown) holdWakeLock();
    else releaseWakeLock();
  };
  document.addEventListener('visibilitychange', holdWakeLock);

  // --- full screen -----------------------------------------------------------------------------
  function fullScreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }
  function canGoFullScreen() {
    var root = document.documentElement;
    var standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen)').matches;
    return !standalone && !!(root.requestFullscreen || root.webkitRequestFullscreen) &&
           (document.fullscreenEnabled || document.webkitFullscreenEnabled);
  }
  var ROOM = 36;  // the control's 34 CSS pixels and a pixel either side
  var inGame = null;  // what the game was last told
  function tellGame(on) {
    if (inGame === on || !Module._web_full_screen_in_game) return;
    inGame = on;
    Module._web_full_screen_in_game(on ? 1 : 0);
  }
  // On the border to the right of the box (or below it), in its middle; where neither has room,
  // the game shows it.
  function showFullScreenControl() {
    var button = document.getElementById('fullscreen');
    if (!button) return;
    var wanted = canGoFullScreen() && !fullScreenElement();
    var box = Module.canvas ? Module.canvas.getBoundingClientRect() : null;
    var right = box ? window.innerWidth - box.right : 0, below = box ? window.innerHeight - box.bottom : 0;
    var onBorder = wanted && (right >= ROOM || below >= ROOM);
    if (onBorder && right >= ROOM) {
      button.style.right = Math.floor((right - 34) / 2) + 'px';
      button.style.bottom = Math.min(6, Math.max(0, Math.floor(below))) + 'px';
    } else if (onBorder) {
      button.style.right = '6px';
      button.style.bottom = Math.floor((below - 34) / 2) + 'px';
    }
    button.style.display = onBorder ? 'block' : 'none';
    tellGame(wanted && !onBorder);
  }
  app.placeFullScreenControl = function () { if (app.shown) showFullScreenControl(); };
  Module.crapsGoFullScreen = function () { goFullScreen(); };
  function goFullScreen() {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    var done = request.call(root, { navigationUI: 'hide' });
    Promise.resolve(done).then(function () {
      // Tablets turn with the device; the game is laid out for landscape.
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () {}).then(function () {
      if (Module.canvas) Module.canvas.focus();
    });
  }
  // The control comes before the page's scripts, so it is there when this runs.
  var button = document.getElementById('fullscreen');
  if (button) {
    button.addEventListener('click', function (e) {
      e.preventDefault();
      goFullScreen();
    });
    // Touches on the control are its own, not the table's.
    ['pointerdown', 'touchstart', 'mousedown'].forEach(function (type) {
      button.addEventListener(type, function (e) { e.stopPropagation(); }, { passive: true });
    });
  }
  ['fullscreenchange', 'webkitfullscreenchange'].forEach(function (type) {
    document.addEventListener(type, function () {
      if (app.shown) showFullScreenControl();
    });
  });
  var shownFlag = window.crapsShown;
  window.crapsShown = function () {
    app.shown = true;
    shownFlag();
  };
})();
