// Fails on any include in src/ that reaches a host folder its library does not link. Every library
// sees all of src/, so the compiler and the linker alone let an upward include through.
//   node tools/style/check-host-layers.mjs [repository root]
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join, posix, relative, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] ?? join(import.meta.dirname, '../..'));

// The folder libraries of CMakeLists.txt: `tz_library(name DIRS folder ... LINK lib ...)`.
function readLibraries(cmake) {
  const libraries = new Map();
  for (const [, body] of cmake.matchAll(/^\s*tz_library\(([^)]*)\)/gm)) {
    const words = body.split(/\s+/).filter(Boolean);
    const name = words[0];
    const section = (keyword) => {
      const start = words.indexOf(keyword);
      if (start < 0) return [];
      const end = words.findIndex((word, index) => index > start && /^[A-Z]+$/.test(word));
      return words.slice(start + 1, end < 0 ? undefined : end);
    };
    libraries.set(name, { folders: section('DIRS'), links: section('LINK').filter((link) => libraries.has(link) || link.startsWith('tz_')) });
  }
  return libraries;
}

// Each library with every library it links, directly or through another.
function reachable(libraries) {
  const closure = new Map();
  const visit = (name, seen = new Set()) => {
    if (closure.has(name)) return closure.get(name);
    if (seen.has(name)) throw new Error(`the libraries ${[...seen].join(', ')} link in a circle`);
    seen.add(name);
    const all = new Set([name]);
    for (const link of libraries.get(name)?.links ?? []) for (const below of visit(link, seen)) all.add(below);
    closure.set(name, all);
    return all;
  };
  for (const name of libraries.keys()) visit(name);
  return closure;
}

// The library a path under src/ belongs to: the one with the longest folder that holds it.
function libraryOf(libraries, path) {
  let found = null;
  let longest = -1;
  for (const [name, { folders }] of libraries) {
    for (const folder of folders) {
      const prefix = folder.endsWith('/') ? folder : `${folder}/`;
      if (path.startsWith(prefix) && prefix.length > longest) [found, longest] = [name, prefix.length];
    }
  }
  return found;
}

function* sourceFiles(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) yield* sourceFiles(path);
    else if (/\.(cpp|h|hpp|h\.in)$/.test(entry.name)) yield path;
  }
}

// Where the compiler finds an include, as a path from the repository root, or null outside src/: a quoted
// name is looked up beside the including file first, then (like an angled one) on the include path, src/.
function resolveInclude(from, quoted, angled) {
  const candidates = [];
  if (quoted !== undefined) candidates.push(posix.normalize(posix.join(posix.dirname(from), quoted)));
  candidates.push(posix.normalize(posix.join('src', quoted ?? angled)));
  const found = candidates.find((candidate) => existsSync(join(root, candidate)));
  // A header that does not exist yet still names a folder: beside the file when spelled from it.
  const meant = found ?? (quoted?.startsWith('.') ? candidates[0] : candidates.at(-1));
  return meant.startsWith('src/') ? meant : null;
}

const libraries = readLibraries(readFileSync(join(root, 'CMakeLists.txt'), 'utf8'));
const closure = reachable(libraries);
const problems = [];
for (const file of sourceFiles(join(root, 'src'))) {
  const path = relative(root, file).split(sep).join('/');
  const owner = libraryOf(libraries, path);
  // The start-up files at the top of src/ may reach every library.
  if (owner === null) continue;
  const lines = readFileSync(file, 'utf8').split('\n');
  lines.forEach((line, index) => {
    const spelled = line.match(/^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)/);
    if (spelled === null) return;
    const included = spelled[1] ?? spelled[2];
    const resolved = resolveInclude(path, spelled[1], spelled[2]);
    if (resolved === null) return;
    const target = libraryOf(libraries, resolved);
    if (target === null || closure.get(owner).has(target)) return;
    problems.push(`${path}:${index + 1}: ${owner} includes "${included}" of ${target}, which it does not link`);
  });
}

if (problems.length > 0) {
  console.error(problems.join('\n'));
  console.error("an include reaches only the libraries below its own (README, the host's layers); move what both need further down");
  process.exit(1);
}
console.log(`host layers: ${libraries.size} libraries, every include goes down`);
