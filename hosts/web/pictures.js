// pictures.js - the atlas pages, streamed behind the first frame (emcc --pre-js).
//
// The site (make_site.py) lists the pages by set ({scale: [[file, address], ...]}, the index's
// order, so the splash's pages come first). The page fetches the set the screen needs: the 2x set
// when the canvas, at the device's pixel density, is at least 1.5 times the design size (and the
// site has one), else the 1x set. Each page is decoded by the browser off the main thread
// (createImageBitmap), premultiplied as the engine's own decoder does and without colour
// conversion, so the pixels are the native build's; the host uploads one a frame
// (main.cpp: TextureCache::setHostPages and GLRenderer::setPageUploader). Every page's file is
// also written into the module's /assets, where the engine decodes it itself if the browser could
// not (and after a lost GL context).
//
// Play starts when the module and its script are in; the pages follow (`start`, from main.cpp).
// A script in the address (the fixed-step mode, which must match craps-headless frame for frame)
// instead holds the program back until every page is in, and the engine decodes them itself.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var DESIGN = { width: 1024, height: 768 };  // the size the 1x pictures are drawn for
  var CONCURRENT = 2;                         // pages fetched at once, in the index's order
  var site = window.crapsSite;
  var sets = site && site.pages;
  var state = window.crapsPictures = {
    streamed: !!sets,  // false: the pictures came in the data package
    scale: null,       // the set fetched
    complete: !sets,   // every page fetched and decoded (or failed)
    onComplete: null,
    pages: {},         // file -> {status: 'fetching' | 'ready' | 'failed' | 'uploaded', bitmap, bytes}
    startedAt: 0, completedAt: 0, failures: 0
  };
  if (!sets) return;

  function chooseScale() {
    var ratio = window.devicePixelRatio || 1;
    var pixelsPerPoint = Math.min(window.innerWidth / DESIGN.width, window.innerHeight / DESIGN.height) * ratio;
    return pixelsPerPoint >= 1.5 && sets['2'] ? '2' : '1';
  }

  var fsReady = false, scripted = new URLSearchParams(location.search).has('script');
  function writeFile(name, entry) {
    if (!fsReady || !entry.bytes) return;
    try {
      FS.writeFile('/assets/' + name, entry.bytes);
    } catch (e) {
      console.warn('craps: cannot keep ' + name + ' (' + e + ')');
    }
    entry.bytes = null;
  }

  function finished() {
    for (var name in state.pages) if (state.pages[name].status === 'fetching') return;
    if (state.complete) return;
    state.complete = true;
    state.completedAt = performance.now();
    if (scripted) removeRunDependency('craps-pictures');
    if (state.onComplete) state.onComplete();
  }

  function fetchPage(name, address) {
    var entry = state.pages[name];
    return fetch(address).then(function (res) {
      if (!res.ok) throw new Error('HTTP ' + res.status);
      return res.arrayBuffer();
    }).then(function (buffer) {
      entry.bytes = new Uint8Array(buffer);
      writeFile(name, entry);
      if (scripted) return null;  // the engine decodes them itself
      return createImageBitmap(new Blob([buffer], { type: 'image/png' }),
        { premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none' });
    }).then(function (bitmap) {
      entry.bitmap = bitmap;
      entry.status = 'ready';
    }, function (err) {
      console.warn('craps: picture ' + name + ' not loaded (' + err + ')');
      entry.status = 'failed';
      state.failures++;
    }).then(finished);
  }

  state.start = function () {
    if (state.scale) return;
    state.scale = chooseScale();
    state.startedAt = performance.now();
    var list = sets[state.scale].slice();
    list.forEach(function (p) { state.pages[p[0]] = { status: 'fetching', bitmap: null, bytes: null }; });
    function next() {
      var p = list.shift();
      if (p) return fetchPage(p[0], p[1]).then(next);
    }
    for (var i = 0; i < CONCURRENT; ++i) next();
    if (!list.length) finished();
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree('/assets');
    fsReady = true;
    for (var name in state.pages) writeFile(name, state.pages[name]);
    if (scripted) {
      addRunDependency('craps-pictures');
      state.start();
    }
  });

  // The host's side (main.cpp). A page that failed counts as ready: the engine then decodes its
  // file, if it is there.
  Module.crapsPageReady = function (name) {
    var entry = state.pages[name];
    if (!entry) return 1;  // not a page of the streamed set
    return entry.status === 'fetching' ? 0 : 1;
  };
  // Uploads a decoded page into the texture bound to TEXTURE_2D; 0 when there is none to upload.
  Module.crapsUploadPage = function (name, width, height) {
    var entry = state.pages[name];
    var bitmap = entry && entry.bitmap;
    if (!bitmap) return 0;
    entry.bitmap = null;
    if (bitmap.width !== width || bitmap.height !== height) {
      console.warn('craps: picture ' + name + ' is ' + bitmap.width + 'x' + bitmap.height + ', not ' + width + 'x' + height);
      bitmap.close();
      return 0;
    }
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, bitmap);
    bitmap.close();
    entry.status = 'uploaded';
    return 1;
  };
})();
