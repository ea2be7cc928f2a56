// Builds the served web tree: dist/ as it is, the studio page joined from studio/,
// and the images drawn by images.mjs. Usage: node build-web.mjs <repo> <out>
import { cpSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { drawImages } from './images.mjs';

const [repo, out] = process.argv.slice(2);
const web = join(out, 'web');

function filesBelow(dir, ext) {
  const found = [];
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) found.push(...filesBelow(p, ext));
    else if (p.endsWith(ext)) found.push(p);
  }
  return found.sort((a, b) => (relative(dir, a) < relative(dir, b) ? -1 : 1));
}

// One document: the template with every style sheet and every script source joined in
// path order into its one inline style and its one inline script.
function joinPage(studio) {
  const template = readFileSync(join(studio, 'index.html'), 'utf8');
  const join_ = (dir, ext) => filesBelow(join(studio, dir), ext)
    .map((f) => readFileSync(f, 'utf8')).join('\n');
  const style = join_('style', '.css');
  const script = join_('script', '.js');
  if (script.includes('</script')) throw new Error('a script source holds "</script"');
  return template.replace('/*@STYLE*/', () => style).replace('/*@SCRIPT*/', () => script);
}

mkdirSync(web, { recursive: true });
cpSync(join(repo, 'dist'), web, { recursive: true });
mkdirSync(join(web, 'sonnelo'), { recursive: true });
writeFileSync(join(web, 'sonnelo', 'index.html'), joinPage(join(repo, 'studio')));
drawImages(web, join(out, 'icons'));
