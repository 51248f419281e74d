// pictures.js - the atlas pages, streamed behind the first frame (emcc --pre-js).
//
// The site (make_site.py) lists the pages by set ({scale: [[file, address], ...]}, the index's
// order, so the splash's pages come first). The page fetches the set the screen needs: the 2x set
// when the canvas, at the device's pixel density, is at least 1.5 times the design size (and the
// site has one), else the 1x set. Each page (lossless WebP) is decoded by the browser off the main
// thread (createImageBitmap) with straight alpha and no colour conversion; the host uploads one a
// frame (main.cpp: TextureCache::setHostPages and GLRenderer::setPageUploader), and the upload
// premultiplies it on the GPU: round(c * a / 255) for every channel, what the engine's own decoder
// computes, so the pixels are the native build's. (The browser's own premultiplication of a WebP
// is off by one in a few per cent of the pixels.)
//
// Play starts when the module and its script are in; the pages follow (`start`, from main.cpp).
// A script in the address (the fixed-step mode, which must match craps-headless frame for frame)
// instead holds the program back until every page is in.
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
    pages: {},         // file -> {status: 'fetching' | 'ready' | 'failed' | 'uploaded', bitmap}
    startedAt: 0, completedAt: 0, failures: 0
  };
  if (!sets) return;

  function chooseScale() {
    var ratio = window.devicePixelRatio || 1;
    var pixelsPerPoint = Math.min(window.innerWidth / DESIGN.width, window.innerHeight / DESIGN.height) * ratio;
    return pixelsPerPoint >= 1.5 && sets['2'] ? '2' : '1';
  }

  var scripted = new URLSearchParams(location.search).has('script');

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
      return createImageBitmap(new Blob([buffer], { type: 'image/webp' }),
        { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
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
    list.forEach(function (p) { state.pages[p[0]] = { status: 'fetching', bitmap: null }; });
    function next() {
      var p = list.shift();
      if (p) return fetchPage(p[0], p[1]).then(next);
    }
    for (var i = 0; i < CONCURRENT; ++i) next();
    if (!list.length) finished();
  };

  if (scripted) {
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      addRunDependency('craps-pictures');
      state.start();
    });
  }

  // --- the premultiplying upload ------------------------------------------------------------
  // The straight page goes into a scratch texture and is drawn into the page's texture through a
  // framebuffer, each pixel sampled at its centre. The pass leaves the state the renderer sets
  // again before it draws (program, buffer, attributes, blending, viewport) and binds back the
  // canvas's framebuffer and the page's texture.
  var pass = null;
  function premultiplyPass(gl) {
    if (pass) return pass;
    function shader(type, text) {
      var s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision highp float; uniform sampler2D t; uniform vec2 size;\n' +
      'void main() { vec4 c = texture2D(t, gl_FragCoord.xy / size); gl_FragColor = vec4(c.rgb * c.a, c.a); }'));
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    pass = { program: program, buffer: buffer, size: gl.getUniformLocation(program, 'size'),
             sampler: gl.getUniformLocation(program, 't'), framebuffer: gl.createFramebuffer() };
    return pass;
  }

  function uploadPremultiplied(gl, bitmap, width, height) {
    var p = premultiplyPass(gl);
    if (!p) return false;
    var page = gl.getParameter(gl.TEXTURE_BINDING_2D);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var straight = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, straight);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, p.framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, page, 0);
    var ok = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
    if (ok) {
      gl.disable(gl.BLEND);
      gl.disable(gl.SCISSOR_TEST);
      gl.viewport(0, 0, width, height);
      gl.useProgram(p.program);
      gl.uniform2f(p.size, width, height);
      gl.uniform1i(p.sampler, 0);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindBuffer(gl.ARRAY_BUFFER, p.buffer);
      for (var i = 1; i < 3; ++i) gl.disableVertexAttribArray(i);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      gl.bindBuffer(gl.ARRAY_BUFFER, null);
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteTexture(straight);
    gl.bindTexture(gl.TEXTURE_2D, page);
    return ok;
  }

  // The host's side (main.cpp). A page that failed counts as ready (its pictures are then missing,
  // and the log says which).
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
    var ok = uploadPremultiplied(GLctx, bitmap, width, height);
    bitmap.close();
    entry.status = ok ? 'uploaded' : 'failed';
    return ok ? 1 : 0;
  };
})();
