// Fake of the exchange-rate service (ECB reference rates as JSON), answering
// GET /latest?from=USD&to=EUR.
//   const fx = new FakeExchange({ rate: 0.92, date: '2026-12-11' })
//   fx.rate / fx.date   what the next answer carries (rate undefined: no EUR field)
//   fx.fail(match, kind, times)  as FakeElevenLabs.fail ('drop', '500-no-json', ...)
//   fx.requests         records of every request
import { FakeService, json } from './http.mjs';

export const FX_HOSTS = /(^|\.)frankfurter\.(app|dev)$|exchangerate|(^|\.)ecb\.europa\.eu$/;

export class FakeExchange extends FakeService {
  constructor(o = {}) {
    super();
    this.rate = 'rate' in o ? o.rate : 0.9234;
    this.date = o.date ?? '2026-12-11';
  }

  answer(rec) {
    if (!/\/latest$/.test(rec.path)) return json(404, { message: 'not found' });
    const rates = this.rate === undefined ? {} : { [rec.query.to || 'EUR']: this.rate };
    return json(200, { amount: 1, base: rec.query.from || 'EUR', date: this.date, rates });
  }
}
