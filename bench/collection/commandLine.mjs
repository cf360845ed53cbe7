// The command line of the collection generators: one file and named options, most of them numbers.
import { resolve } from 'node:path';
import { parseArgs } from 'node:util';

/** Whether the module at `moduleFile` is the one node was started with, not one imported. */
export function startedDirectly(moduleFile) {
  return Boolean(process.argv[1]) && resolve(process.argv[1]) === resolve(moduleFile);
}

/**
 * Reads `<file.db> [--flag value]...` into the generator's options: `numbers` and `texts` map a flag to
 * the option it sets, `--now` is read as a moment. Anything but one file prints the usage and exits.
 */
export function readGeneratorArguments(usage, { numbers, texts = {} }) {
  const flags = [...Object.keys(numbers), ...Object.keys(texts), 'now'];
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: Object.fromEntries(flags.map((flag) => [flag, { type: 'string' }])),
  });
  if (positionals.length !== 1) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  const options = {};
  for (const [flag, key] of Object.entries(numbers)) {
    if (values[flag] !== undefined) options[key] = Number(values[flag]);
  }
  for (const [flag, key] of Object.entries(texts)) {
    if (values[flag] !== undefined) options[key] = values[flag];
  }
  if (values.now) options.now = new Date(values.now).toISOString();
  return { file: positionals[0], options };
}
