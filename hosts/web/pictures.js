// pictures.js - the atlas pages, streamed behind the first frame (emcc --pre-js).
//
// The site (make_site.py) lists the pages by set ({scale: [[file, address, over], ...]}, the
// index's order, so the splash's pages come first). A full-screen background comes as a lossy
// picture (address) and a lossless layer of its drawn parts (over: transparent where the lossy
// picture is close enough, the original pixels elsewhere), which the upload puts over it; every
// other page is one lossless picture. The page fetches the set the engine reads: the 2x set
// (files 2x/NAME) when the canvas, at the device's pixel density, is at least 1.5 times the design
// size and the site has one, else the 1x set; never both. Each page (lossless WebP) is decoded by the browser off the main
// thread (createImageBitmap) with straight alpha and no colour conversion; the host uploads one a
// frame (main.cpp: TextureCache::setHostPages and GLRenderer::setPageUploader), and the upload
// premultiplies it on the GPU: round(c * a / 255) for every channel, what the engine's own decoder
// computes, so the pixels are the native build's. (The browser's own premultiplication of a WebP
// is off by one in a few per cent of the pixels.)
//
// Play starts when the module and its script are in; the pages follow (`start`, from main.cpp).
// When the canvas's pixels later cross the threshold (a page turned, zoomed, another screen), the
// host asks for the other set (`want`): its pages stream in the same way, one strip a frame, while
// the set in use draws on, and the engine moves to it once they are in (the service worker keeps
// what was fetched). A set fetched once stays (turning back costs nothing).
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
    pages: {},         // file -> {status: 'fetching' | 'decoded' | 'ready' | 'failed', strips, texture}
    startedAt: 0, completedAt: 0, failures: 0
  };
  if (!sets) return;

  // The engine's rule (TextureCache::wantsHighDensity) for a page that starts before the program:
  // the layout (the size parameter, or the page's 4:3 box) in the device's pixels.
  function chooseScale() {
    var ratio = window.devicePixelRatio || 1;
    var size = /^(\d+)x(\d+)$/.exec(new URLSearchParams(location.search).get('size') || '');
    var w = size ? Number(size[1]) : window.innerWidth, h = size ? Number(size[2]) : window.innerHeight;
    return Math.min(w / DESIGN.width, h / DESIGN.height) * ratio >= 1.5 ? '2' : '1';
  }

  var scripted = new URLSearchParams(location.search).has('script');

  function finished() {
    for (var name in state.pages) {
      var entry = state.pages[name];
      if (entry.status === 'fetching' || (entry.status === 'decoded' && !entry.cut)) return;
    }
    if (state.complete) return;
    state.complete = true;
    state.completedAt = performance.now();
    if (scripted && !state.released) removeRunDependency('craps-pictures');
    state.released = true;
    var then = state.onComplete;
    state.onComplete = null;  // once: the first set (the service worker keeps a later one as fetched)
    if (then) then();
  }

  function decodePicture(address) {
    return fetch(address).then(function (res) {
      if (!res.ok) throw new Error('HTTP ' + res.status);
      return res.arrayBuffer();
    }).then(function (buffer) {
      return createImageBitmap(new Blob([buffer], { type: 'image/webp' }),
        { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    });
  }

  function fetchPage(name, address, over) {
    var entry = state.pages[name];
    return Promise.all([decodePicture(address), over ? decodePicture(over) : null]).then(function (bitmaps) {
      var bitmap = bitmaps[0], layer = bitmaps[1];
      if (layer && (layer.width !== bitmap.width || layer.height !== bitmap.height)) {
        bitmap.close();
        layer.close();
        throw new Error('its drawn layer is not its size');
      }
      entry.status = 'decoded';
      return cut(entry, bitmap, layer);
    }).then(null, function (err) {
      console.warn('craps: picture ' + name + ' not loaded (' + err + ')');
      entry.status = 'failed';
      state.failures++;
    }).then(finished);
  }

  // Fetches every page of set `scale` not asked for before, CONCURRENT at a time.
  var pumping = false;
  function fetchSet(scale) {
    // A page handed to the renderer before (the set used earlier) is fetched again: its texture
    // went with the pictures that left it.
    var list = sets[scale].filter(function (p) {
      var entry = state.pages[p[0]];
      return !entry || entry.status === 'uploaded' || entry.status === 'failed';
    });
    list.forEach(function (p) {
      state.pages[p[0]] = { status: 'fetching', strips: [], cut: false, texture: 0, width: 0, height: 0 };
    });
    function next() {
      var p = list.shift();
      if (p) return fetchPage(p[0], p[1], p[2]).then(next);
    }
    for (var i = 0; i < CONCURRENT; ++i) next();
    if (!list.length) finished();
    if (!pumping) {
      pumping = true;
      requestAnimationFrame(pump);
    }
  }

  // Starts fetching the set `scale` ('1' or '2'; the engine's choice, or the rule above).
  state.start = function (scale) {
    if (state.scale) return;
    scale = scale || chooseScale();
    state.scale = sets[scale] ? scale : '1';
    state.startedAt = performance.now();
    fetchSet(state.scale);
  };
  // The set the canvas wants now (main.cpp, at every layout); nothing before `start`.
  state.want = function (scale) {
    if (!state.scale || !sets[scale] || scale === state.scale) return;
    state.scale = scale;
    state.complete = false;
    state.switchedAt = performance.now();
    fetchSet(scale);
  };

  if (scripted) {
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      addRunDependency('craps-pictures');
      state.start();
    });
  }

  // --- the premultiplying upload, a strip a frame -------------------------------------------
  // A decoded page is cut into strips of STRIP rows (copies made by the browser, one after the
  // other). Each animation frame uploads one strip into a scratch texture (and its drawn layer's
  // strip into another, whose opaque pixels replace the picture's) and draws it into the
  // page's texture through a framebuffer, every pixel sampled at its centre and premultiplied;
  // the page is ready for the engine once its last strip is in, and the engine takes the texture
  // as it is (it is registered as the module's GL texture name). The pass leaves the state the
  // renderer sets again before it draws (program, buffer, attributes, blending, viewport) and
  // binds back the canvas's framebuffer.
  var STRIP = 256;
  var pass = null;
  function premultiplyPass(gl) {
    if (pass) return pass;
    function shader(type, text) {
      var sh = gl.createShader(type);
      gl.shaderSource(sh, text);
      gl.compileShader(sh);
      return sh;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision highp float; uniform sampler2D t; uniform sampler2D over; uniform vec3 strip;\n' +
      'uniform float layered;\n' +
      'void main() {\n' +
      '  vec2 at = vec2(gl_FragCoord.x / strip.x, (gl_FragCoord.y - strip.y) / strip.z);\n' +
      '  vec4 o = texture2D(over, at);\n' +
      '  vec4 c = mix(texture2D(t, at), o, layered * step(0.5, o.a));\n' +
      '  gl_FragColor = vec4(c.rgb * c.a, c.a);\n' +
      '}'));
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.bindBuffer(gl.ARRAY_BUFFER, null);
    pass = { program: program, buffer: buffer, strip: gl.getUniformLocation(program, 'strip'),
             sampler: gl.getUniformLocation(program, 't'), overSampler: gl.getUniformLocation(program, 'over'),
             layered: gl.getUniformLocation(program, 'layered'), framebuffer: gl.createFramebuffer(),
             scratch: gl.createTexture(), scratchOver: gl.createTexture() };
    [pass.scratch, pass.scratchOver].forEach(function (tex) {
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    });
    // Until a layered page comes, the layer's unit samples one transparent pixel.
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    return pass;
  }

  // The page's texture, made with the renderer's sampling and named in the module's GL table.
  function pageTexture(gl, entry) {
    var tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, entry.width, entry.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var id = GL.getNewId(GL.textures);
    tex.name = id;
    GL.textures[id] = tex;
    entry.texture = id;
  }

  // Uploads the next strip of `entry`; true once the page is complete.
  function uploadStrip(gl, entry) {
    var p = premultiplyPass(gl);
    if (!entry.texture) pageTexture(gl, entry);
    var strip = entry.strips.shift();
    if (strip.over) {
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, p.scratchOver);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, strip.over);
      strip.over.close();
    }
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, p.scratch);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, strip.bitmap);
    strip.bitmap.close();
    gl.bindFramebuffer(gl.FRAMEBUFFER, p.framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, GL.textures[entry.texture], 0);
    gl.disable(gl.BLEND);
    gl.disable(gl.SCISSOR_TEST);
    gl.viewport(0, strip.y, entry.width, strip.height);
    gl.useProgram(p.program);
    gl.uniform3f(p.strip, entry.width, strip.y, strip.height);
    gl.uniform1i(p.sampler, 0);
    gl.uniform1i(p.overSampler, 1);
    gl.uniform1f(p.layered, strip.over ? 1 : 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, p.buffer);
    for (var i = 1; i < 3; ++i) gl.disableVertexAttribArray(i);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindBuffer(gl.ARRAY_BUFFER, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.bindTexture(gl.TEXTURE_2D, null);
    if (entry.strips.length || !entry.cut) return false;
    entry.status = 'ready';
    return true;
  }

  // Cuts a decoded page (and its drawn layer, if it has one) into strips, one copy after the other.
  function cut(entry, bitmap, layer) {
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    entry.strips = [];
    var y = 0;
    function next() {
      if (y >= bitmap.height) {
        bitmap.close();
        if (layer) layer.close();
        entry.cut = true;
        return null;
      }
      var h = Math.min(STRIP, bitmap.height - y), at = y;
      y += h;
      var options = { premultiplyAlpha: 'none', colorSpaceConversion: 'none' };
      return Promise.all([createImageBitmap(bitmap, 0, at, bitmap.width, h, options),
                          layer ? createImageBitmap(layer, 0, at, bitmap.width, h, options) : null])
        .then(function (parts) {
          entry.strips.push({ bitmap: parts[0], over: parts[1], y: at, height: h });
          return next();
        });
    }
    return next();
  }

  // One strip a frame, of the first page in the index's order that has one waiting.
  function pump() {
    var started = performance.now();
    var gl = typeof GLctx !== 'undefined' ? GLctx : null;
    if (gl && !scripted) {
      for (var name in state.pages) {
        var entry = state.pages[name];
        if (entry.status !== 'decoded') continue;
        if (entry.cut && !entry.strips.length) {
          entry.status = 'ready';
        } else if (entry.strips.length) {
          uploadStrip(gl, entry);
          break;
        }
      }
    }
    // The frame's main-thread time counts this too (main.cpp adds it to crapsState.frameMs).
    if (window.crapsState) window.crapsState.pumpMs += performance.now() - started;
    if (!state.complete || Object.keys(state.pages).some(function (n) { return state.pages[n].status === 'decoded'; }))
      requestAnimationFrame(pump);
    else
      pumping = false;
  }

  // A lost context took every page texture with it (and the strips uploaded into them are
  // closed): those pages are fetched and decoded again, `done` once all are in (or failed), and
  // the engine then uploads them as at the start. Pages still waiting for their strips keep them.
  state.contextRestored = function (done) {
    pass = null;
    var addresses = {};
    (sets[state.scale] || []).forEach(function (p) { addresses[p[0]] = p; });
    var again = [];
    for (var name in state.pages) {
      var entry = state.pages[name];
      var held = entry.status === 'uploaded' || entry.status === 'ready' || (entry.status === 'decoded' && entry.texture);
      if (!held || !addresses[name]) continue;
      entry.strips.forEach(function (strip) {
        strip.bitmap.close();
        if (strip.over) strip.over.close();
      });
      entry.strips = [];
      entry.cut = false;
      entry.texture = 0;
      entry.status = 'fetching';
      again.push(name);
    }
    var left = again.length;
    if (!left) return done();
    again.forEach(function (name) {
      fetchPage(name, addresses[name][1], addresses[name][2]).then(function () { if (--left === 0) done(); });
    });
  };

  // The host's side (main.cpp). A page is ready once all its strips are in, or (the fixed-step
  // mode, where nothing must wait for frames) once decoded; a page that failed counts as ready
  // (its pictures are then missing, and the log says which).
  Module.crapsPageReady = function (name) {
    var entry = state.pages[name];
    if (!entry) return 1;  // not a page of the streamed set
    if (entry.status === 'fetching') return 0;
    return entry.status !== 'decoded' || (scripted && entry.cut) ? 1 : 0;
  };
  // The GL texture name of a page, its last strips uploaded now if some are left; 0 when there is
  // none.
  Module.crapsUploadPage = function (name, width, height) {
    var entry = state.pages[name];
    if (!entry || (entry.status !== 'decoded' && entry.status !== 'ready') || !entry.cut) return 0;
    if (entry.width !== width || entry.height !== height) {
      console.warn('craps: picture ' + name + ' is ' + entry.width + 'x' + entry.height + ', not ' + width + 'x' + height);
      entry.status = 'failed';
      return 0;
    }
    while (entry.status === 'decoded') {
      if (!entry.strips.length) entry.status = 'ready';
      else uploadStrip(GLctx, entry);
    }
    var id = entry.texture;
    entry.texture = 0;  // the renderer's from now on
    entry.status = 'uploaded';
    return id;
  };
})();
