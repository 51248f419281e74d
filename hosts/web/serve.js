// serve.js - a small static file server for the web build, on 127.0.0.1 only.
//
//   node hosts/web/serve.js [FOLDER] [PORT]     (default: build-web/hosts/web, 8080; 0 picks one)
//
// Serves the folder's files with their types (WebAssembly needs application/wasm), without
// caching, so a rebuilt game is what the next load gets. Tests start it in-process with `serve`.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png', '.txt': 'text/plain',
};

/** Starts serving `folder` on 127.0.0.1:`port`; resolves to { server, port, url }. */
function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const p = server.address().port;
      resolve({ server, port: p, url: `http://127.0.0.1:${p}/` });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2] || path.join(__dirname, '../../build-web/hosts/web');
  const port = Number(process.argv[3] || 8080);
  serve(folder, port).then(
    ({ url }) => console.log(`serving ${folder}\nopen ${url}  (Ctrl-C stops)`),
    (err) => {
      console.error(`serve: ${err.message}`);
      process.exit(1);
    });
}
