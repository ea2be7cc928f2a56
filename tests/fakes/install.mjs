// Puts the fakes in front of every outside address of a Playwright context: the
// ElevenLabs API and its preview host, the exchange-rate service and OpenAI. Any
// other outside request fails as if offline, so no test reaches the network. Each
// logged request keeps its answer as `response`; a fake's `delay` (ms, or a function of
// the request) holds its answers back like a service that takes its time, and its
// `hold(match)` until the test releases them.
//   const fakes = await installFakes(context, { el, fx, openai })  (each optional;
//   new ones are made when missing) -> { el, fx, openai }
import { answer, record } from './http.mjs';
import { FakeElevenLabs } from './elevenlabs.mjs';
import { FakeExchange, FX_HOSTS } from './exchange.mjs';
import { FakeOpenAI } from './openai.mjs';

const LOCAL = /^(localhost|127\.0\.0\.1|\[::1\])$/;

export async function installFakes(context, given = {}) {
  const fakes = {
    el: given.el ?? new FakeElevenLabs(),
    fx: given.fx ?? new FakeExchange(),
    openai: given.openai ?? new FakeOpenAI(),
  };
  const pick = (host) => {
    if (/elevenlabs\.(io|test)$/.test(host)) return fakes.el;
    if (FX_HOSTS.test(host)) return fakes.fx;
    if (/(^|\.)openai\.com$/.test(host)) return fakes.openai;
    return null;
  };
  await context.route((url) => /^https?:$/.test(url.protocol) && !LOCAL.test(url.hostname), async (route) => {
    const rec = record(route.request());
    const fake = pick(rec.host.replace(/:\d+$/, ''));
    if (!fake) return route.abort('internetdisconnected');
    const res = fake.handle(rec);
    rec.response = res;
    const wait = typeof fake.delay === 'function' ? fake.delay(rec) : fake.delay;
    if (wait > 0) await new Promise((ok) => setTimeout(ok, wait));
    await fake.heldBy(rec);
    return answer(route, res);
  });
  return fakes;
}
