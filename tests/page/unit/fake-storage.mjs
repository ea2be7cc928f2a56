// A localStorage stand-in whose reads and writes can be made to fail.
export class FakeStorage {
  constructor(items = {}) {
    this.items = new Map(Object.entries(items));
    this.failRead = false;
    this.failWrite = false;
  }

  getItem(k) {
    if (this.failRead) throw new DOMException('denied', 'SecurityError');
    return this.items.has(k) ? this.items.get(k) : null;
  }

  setItem(k, v) {
    if (this.failWrite) throw new DOMException('full', 'QuotaExceededError');
    this.items.set(k, String(v));
  }

  removeItem(k) {
    if (this.failWrite) throw new DOMException('denied', 'SecurityError');
    this.items.delete(k);
  }
}
