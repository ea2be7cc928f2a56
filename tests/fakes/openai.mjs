// Fake of OpenAI's model list, the one call the key check makes:
// GET /v1/models with "Authorization: Bearer <key>".
//   const oa = new FakeOpenAI({ keys: ['sk-...'] })
//   oa.keys        Set of accepted keys; any other gets 401 invalid_api_key
//   oa.fail(match, kind, times), oa.requests   as in the other fakes
import { FakeService, json, preflight } from './http.mjs';

export const OPENAI_KEY = 'sk-bench0123456789abcdefOPENAI';

export class FakeOpenAI extends FakeService {
  constructor(o = {}) {
    super();
    this.keys = new Set(o.keys ?? [OPENAI_KEY]);
  }

  answer(rec) {
    if (rec.method === 'OPTIONS') return preflight(rec);
    const key = (rec.headers.authorization || '').replace(/^Bearer /, '');
    if (!this.keys.has(key)) {
      return json(401, { error: { message: 'Incorrect API key provided.', type: 'invalid_request_error', param: null, code: 'invalid_api_key' } });
    }
    if (rec.path !== '/v1/models') return json(404, { error: { message: 'not found' } });
    return json(200, { object: 'list', data: [{ id: 'gpt-image-1', object: 'model', created: 1745000000, owned_by: 'system' }] });
  }
}
