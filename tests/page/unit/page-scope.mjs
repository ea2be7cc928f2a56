// Loads studio script sources into one shared scope, as the served page has them,
// so pure functions are tested from the page's own sources.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

export const REPO = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

// files: paths below studio/script/; globals: what the sources expect besides the
// language (a fake localStorage, document, fetch ...). Answers the shared scope.
export function loadPage(files, globals = {}) {
  const scope = vm.createContext({ console, URL, TextEncoder, TextDecoder, ...globals });
  const source = files.map((f) => readFileSync(join(REPO, 'studio', 'script', f), 'utf8')).join('\n');
  vm.runInContext(source, scope, { filename: files.join('+') });
  return scope;
}

// Top-level const and let bindings are not properties of the scope; read them here.
export function evalIn(scope, expression) {
  return vm.runInContext(expression, scope);
}

// Values made in the page's realm, as plain values of this one.
export function plain(v) {
  return JSON.parse(JSON.stringify(v));
}
