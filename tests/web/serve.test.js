// serve.test.js - the site's static server (hosts/web/serve.js) over real HTTP, without a browser:
// only the folder's own files, the precompressed copies when accepted, the caching rules, and
// every bad request answered while the server stays up.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const net = require('net');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness');

let site, dir;
const PAGE = '<!doctype html><title>x</title>' + 'game '.repeat(200);
const MODULE = 'var x = 1;'.repeat(300);

before(async () => {
  dir = h.tempDir('serve');
  const root = path.join(dir, 'site');
  fs.mkdirSync(path.join(root, 'pictures'), { recursive: true });
  fs.writeFileSync(path.join(root, 'index.html'), PAGE);
  fs.writeFileSync(path.join(root, 'index.html.gz'), zlib.gzipSync(PAGE));
  fs.writeFileSync(path.join(root, 'index.0123456789ab.js'), MODULE);
  fs.writeFileSync(path.join(root, 'index.0123456789ab.js.br'), zlib.brotliCompressSync(MODULE));
  fs.writeFileSync(path.join(root, 'index.0123456789ab.js.gz'), zlib.gzipSync(MODULE));
  fs.writeFileSync(path.join(root, 'index.fedcba987654.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(root, 'manifest.webmanifest'), '{}');
  fs.writeFileSync(path.join(root, '.hidden'), 'secret');
  // A file beside the folder, as the build's Makefile is beside the site.
  fs.writeFileSync(path.join(dir, 'Makefile'), 'all:');
  site = await h.serve(root, 0);
});
after(() => site && site.server.close());

// A raw request line, for addresses an HTTP client would refuse to send; resolves to the status.
function raw(line) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(site.port, '127.0.0.1', () => socket.write(`${line}\r\nHost: x\r\nConnection: close\r\n\r\n`));
    let text = '';
    socket.on('data', (d) => { text += d; });
    socket.on('end', () => resolve(Number((/^HTTP\/1\.1 (\d+)/.exec(text) || [])[1])));
    socket.on('error', reject);
  });
}

test('bad and outside addresses answer 400 or 404 and the server stays up', async () => {
  const cases = [
    ['GET /index.html%00.png HTTP/1.1', 400],
    ['GET /%00 HTTP/1.1', 400],
    ['GET /%E0%A4%A HTTP/1.1', 400],
    // The address parser resolves dot segments at the root: what is left is not in the folder.
    ['GET /../Makefile HTTP/1.1', 404],
    ['GET /pictures/%2e%2e/%2e%2e/Makefile HTTP/1.1', 404],
    ['GET /pictures%5c..%5c..%5cMakefile HTTP/1.1', 400],
    ['GET /Makefile HTTP/1.1', 404],
    ['GET /cmake_install.cmake HTTP/1.1', 404],
    ['GET /.hidden HTTP/1.1', 404],
    ['GET /pictures HTTP/1.1', 404],
    ['GET /pictures/ HTTP/1.1', 404],
    ['POST / HTTP/1.1', 405],
    ['GET http://elsewhere/index.html HTTP/1.1', 200],
    ['NOT A REQUEST', 400],
  ];
  for (const [line, status] of cases) assert.equal(await raw(line), status, line);
  const res = await fetch(site.url);
  assert.equal(res.status, 200, 'still serving');
  assert.equal(await res.text(), PAGE);
});

test('types, precompressed copies by Accept-Encoding, and caching by name', async () => {
  const get = (p, enc) => fetch(site.url + p, { headers: { 'accept-encoding': enc } });
  const cases = [
    // path, accepted, encoding sent, cache rule
    ['', 'gzip, deflate, br', 'gzip', 'no-cache'],  // the page has no brotli copy here
    ['index.html', 'identity', undefined, 'no-cache'],
    ['index.0123456789ab.js', 'gzip, br', 'br', 'public, max-age=31536000, immutable'],
    ['index.0123456789ab.js', 'gzip', 'gzip', 'public, max-age=31536000, immutable'],
    ['index.0123456789ab.js', 'br;q=0, gzip', 'gzip', 'public, max-age=31536000, immutable'],
    ['index.fedcba987654.wasm', 'br', undefined, 'public, max-age=31536000, immutable'],
    ['manifest.webmanifest', 'br', undefined, 'no-cache'],
  ];
  for (const [p, enc, sent, cache] of cases) {
    const res = await get(p, enc);
    assert.equal(res.status, 200, p);
    assert.equal(res.headers.get('content-encoding') || undefined, sent, `${p} with ${enc}`);
    assert.equal(res.headers.get('cache-control'), cache, p);
    assert.equal(res.headers.get('vary'), 'Accept-Encoding', p);
    // fetch undoes the coding: the body is the file itself.
    const body = Buffer.from(await res.arrayBuffer());
    assert.deepEqual(body, fs.readFileSync(path.join(dir, 'site', p || 'index.html')), p);
  }
  const types = { 'index.html': 'text/html', 'index.fedcba987654.wasm': 'application/wasm',
    'manifest.webmanifest': 'application/manifest+json', 'index.0123456789ab.js': 'text/javascript' };
  for (const [p, type] of Object.entries(types)) assert.ok((await get(p, '')).headers.get('content-type').startsWith(type), p);

  const first = await get('index.html', 'gzip');
  const again = await fetch(site.url + 'index.html', { headers: { 'accept-encoding': 'gzip', 'if-none-match': first.headers.get('etag') } });
  assert.equal(again.status, 304, 'the page revalidates to a 304');
});

test('the server binds to 127.0.0.1 unless told otherwise', () => {
  assert.equal(site.server.address().address, '127.0.0.1');
});
