// The fakes over real HTTPS, for a real web engine: a loopback HTTP proxy whose CONNECT
// tunnels to the fakes' hosts end in TLS with a certificate of a test authority made
// here, so requests reach the fakes exactly as the engine sends them (preflights and
// Origin included). Tunnels to any other host are refused, as offline.
//   node loopback.mjs <work-dir> [--tier T] [--max-chars N]
//     --max-chars caps every model's per-request limit, so short texts make chunks.
// Prints one JSON line { port, ca, cert, hosts } once it listens; every request is
// appended to <work-dir>/requests.jsonl as { method, host, path, query, headers,
// status, size, sha256 } before it is answered, and every refused tunnel as
// { refused: host }. Ends on SIGTERM or when its parent process has gone.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { TLSSocket } from 'node:tls';
import { defaultModels } from './elevenlabs-data.mjs';
import { FakeElevenLabs } from './elevenlabs.mjs';
import { FakeExchange } from './exchange.mjs';
import { recordOf } from './http.mjs';
import { FakeOpenAI } from './openai.mjs';

const [dir, ...flags] = process.argv.slice(2);
const flag = (name) => { const i = flags.indexOf(name); return i >= 0 ? flags[i + 1] : undefined; };

function capped(max) {
  return defaultModels().map((m) => ({ ...m, max_characters_request_subscribed_user: max, maximum_text_length_per_request: max }));
}

const el = new FakeElevenLabs({ tier: flag('--tier'), models: flag('--max-chars') ? capped(Number(flag('--max-chars'))) : undefined });
const FAKES = {
  'api.elevenlabs.io': el,
  'storage.elevenlabs.test': el,
  'api.frankfurter.dev': new FakeExchange(),
  'api.openai.com': new FakeOpenAI(),
};
const HOSTS = Object.keys(FAKES);

function makeCertificates() {
  const openssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
  openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-keyout', 'ca.key',
    '-out', 'ca.pem', '-days', '2', '-subj', '/CN=Sonnelo test authority',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  openssl('req', '-new', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-keyout', 'server.key',
    '-out', 'server.csr', '-subj', `/CN=${HOSTS[0]}`);
  writeFileSync(join(dir, 'server.ext'), `subjectAltName=${HOSTS.map((h) => `DNS:${h}`).join(',')}\n`
    + 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n');
  openssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '2', '-extfile', 'server.ext');
  return { key: readFileSync(join(dir, 'server.key')), cert: readFileSync(join(dir, 'server.pem')) };
}

const log = (entry) => appendFileSync(join(dir, 'requests.jsonl'), JSON.stringify(entry) + '\n');

function answer(host, req, res, body) {
  const rec = recordOf(req.method, `https://${host}${req.url}`, req.headers, body.length ? body : null);
  const out = FAKES[host].handle(rec);
  const seen = { method: rec.method, host, path: rec.path, query: rec.query, headers: rec.headers };
  if (out === 'drop') {
    log({ ...seen, status: 'drop' });
    req.socket.destroy();
    return;
  }
  const bytes = Buffer.from(out.body ?? '');
  log({ ...seen, status: out.status, size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') });
  res.writeHead(out.status, { ...out.headers, 'content-length': bytes.length });
  res.end(bytes);
}

// One plain HTTP server reads the requests of every decrypted tunnel.
const inner = createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => answer(req.socket.fakeHost, req, res, Buffer.concat(chunks)));
});

const tls = makeCertificates();
const proxy = createServer((req, res) => { res.writeHead(405); res.end(); });
proxy.on('connect', (req, socket) => {
  const host = req.url.replace(/:\d+$/, '');
  if (!FAKES[host]) {
    log({ refused: host });
    socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
    return;
  }
  socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
  const secure = new TLSSocket(socket, { isServer: true, ...tls, ALPNProtocols: ['http/1.1'] });
  secure.fakeHost = host;
  secure.on('error', () => secure.destroy());
  inner.emit('connection', secure);
});
proxy.listen(0, '127.0.0.1', () => {
  console.log(JSON.stringify({ port: proxy.address().port, ca: join(dir, 'ca.pem'), cert: join(dir, 'server.pem'), hosts: HOSTS }));
});
process.on('SIGTERM', () => process.exit(0));
// A test program that dies cannot send SIGTERM; its fakes end with it all the same.
const parent = process.ppid;
setInterval(() => { if (process.ppid !== parent) process.exit(0); }, 500).unref();
