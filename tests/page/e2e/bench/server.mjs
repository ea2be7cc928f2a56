// A loopback static server for the built web tree, answering like the host's file
// server: a path that is not in the tree gets the start page.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { REPO } from './paths.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.mp3': 'audio/mpeg',
  '.wav': 'audio/wav',
};

// The web tree: $SONNELO_WEB, or a fresh build into a temporary folder.
export function webRoot() {
  if (process.env.SONNELO_WEB) return process.env.SONNELO_WEB;
  const out = mkdtempSync(join(tmpdir(), 'snl-web-'));
  execFileSync(process.execPath, [join(REPO, 'tools', 'web', 'build-web.mjs'), REPO, out], { stdio: 'inherit' });
  return join(out, 'web');
}

// Pages the bench itself needs on the page's origin (never part of the tree).
const BENCH = { '/__bench/blank.html': '<!doctype html><title>bench</title>' };

export async function startServer() {
  const root = webRoot();
  if (!existsSync(join(root, 'sonnelo', 'index.html'))) throw new Error(`no built studio page in ${root}`);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (BENCH[path]) {
      res.writeHead(200, { 'content-type': 'text/html' });
      return res.end(BENCH[path]);
    }
    let file = normalize(join(root, path));
    if (!file.startsWith(join(root, sep)) || !existsSync(file) || statSync(file).isDirectory()) file = join(root, 'index.html');
    res.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const base = `http://127.0.0.1:${server.address().port}/`;
  return { base, close: () => new Promise((ok) => server.close(ok)) };
}
