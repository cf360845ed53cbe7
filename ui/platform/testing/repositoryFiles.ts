import { readFileSync } from 'node:fs';

const repositoryRoot = new URL('../../../', import.meta.url);

/** A file of the repository as text, named from the repository's root. */
export function repositoryText(path: string): string {
  return readFileSync(new URL(path, repositoryRoot), 'utf8');
}

/** What the pattern's first group finds in the file, at every place it matches. */
export function statedValues(path: string, pattern: RegExp): string[] {
  return [...repositoryText(path).matchAll(new RegExp(pattern.source, 'g'))].map((match) => match[1]);
}
