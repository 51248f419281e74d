// serve.js - a small static file server for the web build's site, on 127.0.0.1 by default.
//
//   node hosts/web/serve.js [FOLDER] [PORT] [HOST]   (default: build-web/hosts/web/site, 8080,
//                                                     127.0.0.1; port 0 picks one)
//
// Serves the files of one folder and nothing else, as a plain static host would:
// - their types (WebAssembly needs application/wasm);
// - the precompressed copy make_site.py wrote (NAME.br, NAME.gz) when the browser accepts it;
// - content-named files (NAME.HASH.EXT) cached for a year, everything else revalidated on every
//   load (the page, the manifest, the service worker), with an ETag for a 304;
// - 400 for an address it cannot read, 404 for a file that is not there, 405 for a method other
//   than GET and HEAD; a bad request never stops it.
// Tests start it in-process with `serve`.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png', '.txt': 'text/plain',
  '.webmanifest': 'application/manifest+json', '.ico': 'image/x-icon', '.svg': 'image/svg+xml', '.webp': 'image/webp',
};
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9]+$/;  // make_site.py's content names
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];  // preferred first

// The file a request's path names inside `root`, or an HTTP status when there is none to serve.
function resolve(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch (e) {
    return 400;
  }
  if (name.includes('\0') || name.includes('\\')) return 400;
  if (name.endsWith('/')) name += 'index.html';
  const segments = name.split('/');
  if (segments.some((s) => s === '..' || s === '.')) return 400;
  // Hidden files (.git, an editor's swap file) are not the site's.
  if (segments.some((s) => s.startsWith('.'))) return 404;
  const file = path.join(root, ...segments);
  if (!file.startsWith(root + path.sep)) return 400;
  return file;
}

function accepted(req) {
  const header = String(req.headers['accept-encoding'] || '');
  const codings = new Map();
  for (const part of header.split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    if (!coding) continue;
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    codings.set(coding, q ? Number(q[1]) : 1);
  }
  return (coding) => (codings.get(coding) ?? codings.get('*') ?? 0) > 0;
}

function statFile(file) {
  try {
    const s = fs.statSync(file);
    return s.isFile() ? s : null;
  } catch (e) {
    return null;
  }
}

function handle(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' }).end('method not allowed');
    return;
  }
  const file = resolve(root, req.url);
  if (typeof file === 'number') {
    res.writeHead(file, { 'Content-Type': 'text/plain' }).end(file === 400 ? 'bad request' : 'not found');
    return;
  }
  const stat = statFile(file);
  if (!stat) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  const accepts = accepted(req);
  let body = file, size = stat.size, coding = null;
  for (const [name, suffix] of ENCODINGS) {
    const s = accepts(name) && statFile(file + suffix);
    if (s) {
      body = file + suffix;
      size = s.size;
      coding = name;
      break;
    }
  }
  const hashed = HASHED.test(path.basename(file));
  const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${coding ? '-' + coding : ''}"`;
  const headers = {
    'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': hashed ? 'public, max-age=31536000, immutable' : 'no-cache',
    Vary: 'Accept-Encoding',
    ETag: etag,
  };
  if (coding) headers['Content-Encoding'] = coding;
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, headers).end();
    return;
  }
  headers['Content-Length'] = size;
  if (req.method === 'HEAD') {
    res.writeHead(200, headers).end();
    return;
  }
  const stream = fs.createReadStream(body);
  stream.once('open', () => {
    res.writeHead(200, headers);
    stream.pipe(res);
  });
  stream.once('error', () => {
    if (!res.headersSent) res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    else res.destroy();
  });
}

/** Starts serving `folder` on `host`:`port` (127.0.0.1 unless told); resolves to { server, port, url }.
 * `options.maxHeaderSize`: the most bytes a request's head may hold (Node's 16 KB unless told; a
 * benchmark's long script in the address needs more). */
function serve(folder, port = 0, host = '127.0.0.1', options = {}) {
  const root = path.resolve(folder);
  const server = http.createServer({ maxHeaderSize: options.maxHeaderSize }, (req, res) => {
    try {
      handle(root, req, res);
    } catch (e) {
      if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain' }).end('server error');
      else res.destroy();
    }
  });
  // A request the parser cannot read answers 400 and the connection closes; the server stays.
  server.on('clientError', (err, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const p = server.address().port;
      const shown = host.includes(':') ? `[${host}]` : host;
      resolvePromise({ server, port: p, url: `http://${shown}:${p}/` });
    });
  });
}

module.exports = { serve, resolve };

if (require.main === module) {
  const folder = process.argv[2] || path.join(__dirname, '../../build-web/hosts/web/site');
  const port = Number(process.argv[3] || 8080);
  const host = process.argv[4] || '127.0.0.1';
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve: ${folder} holds no index.html (build it with scripts/build-web)`);
    process.exit(1);
  }
  // A build folder holds the build's own files beside the page: its site/ is what is served.
  if (['Makefile', 'cmake_install.cmake', 'CMakeFiles'].some((f) => fs.existsSync(path.join(folder, f)))) {
    console.error(`serve: ${folder} is a build folder; serve its site: ${path.join(folder, 'site')}`);
    process.exit(1);
  }
  serve(folder, port, host).then(
    ({ url }) => console.log(`serving ${folder}\nopen ${url}  (Ctrl-C stops)`),
    (err) => {
      console.error(`serve: ${err.message}`);
      process.exit(1);
    });
}
