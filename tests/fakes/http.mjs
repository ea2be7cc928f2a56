// Shared pieces of the fakes: the logged form of an intercepted request, multipart
// bodies, answers with the CORS headers a cross-origin page needs, and failures.

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-expose-headers': '*',
};

// Parts of a multipart/form-data body in body order, as [name, value]: text fields
// as text, files as { filename, type, size, bytes }.
function multipartParts(body, contentType) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!m || !body) return [];
  const sep = Buffer.from(`--${m[1] || m[2]}`);
  const parts = [];
  let at = body.indexOf(sep);
  while (at >= 0) {
    const start = at + sep.length;
    if (body.subarray(start, start + 2).toString() === '--') break;
    const next = body.indexOf(sep, start);
    if (next < 0) break;
    const part = body.subarray(start + 2, next - 2);
    const split = part.indexOf('\r\n\r\n');
    const head = part.subarray(0, split).toString();
    const bytes = part.subarray(split + 4);
    const name = /name="([^"]*)"/i.exec(head)?.[1];
    const filename = /filename="([^"]*)"/i.exec(head)?.[1];
    const type = /content-type:\s*([^\r\n]+)/i.exec(head)?.[1];
    const value = filename !== undefined
      ? { filename, type: type || '', size: bytes.length, bytes }
      : bytes.toString('utf8');
    parts.push([name, value]);
    at = next;
  }
  return parts;
}

// The parts by name; repeated names collect into arrays.
function formFields(parts) {
  const fields = {};
  for (const [name, value] of parts) {
    if (name in fields) fields[name] = [].concat(fields[name], value);
    else fields[name] = value;
  }
  return fields;
}

// The logged record of a request, from its method, address, headers (lower-case
// names) and body (a Buffer or null).
export function recordOf(method, href, headers, body) {
  const url = new URL(href);
  const type = headers['content-type'] || '';
  let json;
  let form;
  let parts;
  if (body && type.includes('application/json')) {
    try { json = JSON.parse(body.toString('utf8')); } catch { json = undefined; }
  }
  if (body && type.includes('multipart/form-data')) {
    parts = multipartParts(body, type);
    form = formFields(parts);
  }
  return {
    method,
    url: url.href,
    host: url.host,
    path: url.pathname,
    query: Object.fromEntries(url.searchParams),
    headers,
    body,
    json,
    form,
    parts,
  };
}

// The logged record of an intercepted Playwright request.
export function record(request) {
  return recordOf(request.method(), request.url(), request.headers(), request.postDataBuffer());
}

// The answer to a CORS preflight, as a public API with a wildcard origin gives it: the
// asked method and headers allowed. A bare "*" would not cover Authorization.
export function preflight(rec) {
  const asked = rec.headers['access-control-request-headers'];
  return {
    status: 204,
    headers: {
      'access-control-allow-origin': '*',
      'access-control-allow-methods': rec.headers['access-control-request-method'] || '*',
      'access-control-allow-headers': asked || '*',
    },
    body: '',
  };
}

export function json(status, value, headers = {}) {
  return { status, headers: { ...CORS, 'content-type': 'application/json', ...headers }, body: JSON.stringify(value) };
}

export function bytes(status, body, type, headers = {}) {
  return { status, headers: { ...CORS, 'content-type': type, ...headers }, body };
}

// How a switched-on failure answers. `kind` names a canned shape; an object
// { status, body, type } answers as given. 'drop' ends the connection unanswered.
export const FAILURES = {
  '401': () => json(401, { detail: { status: 'invalid_api_key', message: 'Invalid API key' } }),
  '401-permission': () => json(401, { detail: { status: 'missing_permissions', message: 'The API key you used is missing the permission text_to_speech to execute this operation.' } }),
  '402': () => json(402, { detail: { status: 'payment_required', message: 'Payment required' } }),
  quota: () => json(401, { detail: { status: 'quota_exceeded', message: 'This request exceeds your quota. You have 0 credits remaining, while 120 credits are required for this request.' } }),
  '429': () => json(429, { detail: { status: 'too_many_concurrent_requests', message: 'Too many concurrent requests.' } }),
  '500-message': () => json(500, { detail: { status: 'internal_error', message: 'Something went wrong on our side.' } }),
  '500-status': () => json(500, { detail: { status: 'server_overloaded' } }),
  '500-text': () => json(500, { detail: 'The server is overloaded.' }),
  '500-array': () => json(500, { detail: [{ loc: ['body', 'text'], msg: 'field required', type: 'value_error.missing' }, { loc: ['body', 'model_id'], msg: 'unknown model', type: 'value_error' }] }),
  '500-array-empty': () => json(500, { detail: [] }),
  '500-no-detail': () => json(500, { error: 'backend unavailable' }),
  '500-no-json': () => bytes(500, 'upstream failed', 'text/plain'),
  '503-no-json': () => bytes(503, '<html><body>Service Unavailable</body></html>', 'text/html'),
  format: (rec) => json(403, { detail: { status: 'output_format_not_allowed', message: `The output format ${rec?.query?.output_format || ''} is not available on your subscription tier. Please upgrade.` } }),
  drop: () => 'drop',
};

export function failureAnswer(kind, rec) {
  if (typeof kind === 'object') return bytes(kind.status, kind.body ?? '', kind.type || 'application/json');
  const make = FAILURES[kind];
  if (!make) throw new Error(`unknown failure kind ${kind}`);
  return make(rec);
}

// A list of switched-on failures: each matches requests by "METHOD /path-prefix",
// a RegExp on "METHOD /path?query", or a function of the record, and answers
// `times` times (Infinity when not given).
class Failures {
  constructor() { this.list = []; }
  add(match, kind, times = Infinity) { this.list.push({ match, kind, times }); }
  take(rec) {
    const line = `${rec.method} ${rec.path}${new URL(rec.url).search}`;
    const hit = this.list.find((f) => f.times > 0 && matches(f.match, rec, line));
    if (!hit) return null;
    hit.times -= 1;
    return failureAnswer(hit.kind, rec);
  }
}

function matches(match, rec, line = `${rec.method} ${rec.path}${new URL(rec.url).search}`) {
  if (typeof match === 'function') return match(rec);
  if (match instanceof RegExp) return match.test(line);
  const [method, prefix] = match.includes(' ') ? match.split(' ') : [null, match];
  return (!method || method === rec.method) && rec.path.startsWith(prefix);
}

// Answer a Playwright route with an answer made above ('drop' aborts it).
export async function answer(route, res) {
  if (res === 'drop') return route.abort('connectionreset');
  return route.fulfill(res);
}

// A fake service: logs every request, answers a switched-on failure first, and
// otherwise hands the request to the subclass's `answer`. calls(match) answers the
// logged records that match (same match forms as fail), last(match) the last of them.
export class FakeService {
  constructor() {
    this.requests = [];
    this.failures = new Failures();
    this.holds = [];
  }

  fail(match, kind, times) { this.failures.add(match, kind, times); }

  // Holds back the answers of matching requests until release() is called, so that
  // answers can be made to arrive in another order than their requests.
  hold(match) {
    let release;
    const gate = new Promise((ok) => { release = ok; });
    this.holds.push({ match, gate });
    return () => {
      this.holds = this.holds.filter((h) => h.gate !== gate);
      release();
    };
  }

  // What the answer to a request waits for: the holds in force when it came.
  heldBy(rec) {
    return Promise.all(this.holds.filter((h) => matches(h.match, rec)).map((h) => h.gate));
  }
  calls(match) { return this.requests.filter((r) => matches(match, r)); }
  last(match) { return this.calls(match).at(-1); }

  handle(rec) {
    this.requests.push(rec);
    return this.failures.take(rec) || this.answer(rec);
  }
}
