// SQLite's own processor time for reads the page sent: each statement runs again, with the values it was
// sent with, in Debian's sqlite3 shell on the same file, mapped into memory as the host's readers map it.
import { spawnSync } from 'node:child_process';

const sqlLiteral = (value) => {
  if (value === null || value === undefined) return 'NULL';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : 'NULL';
  if (typeof value === 'boolean') return value ? '1' : '0';
  return `'${String(value).replaceAll("'", "''")}'`;
};

function replayScript(reads) {
  const lines = ['PRAGMA mmap_size=8589934592;', '.parameter init', '.timer on'];
  for (const { query, values } of reads) {
    lines.push('.parameter clear');
    (values ?? []).forEach((value, index) => {
      lines.push(`INSERT INTO temp.sqlite_parameters VALUES ('$${index + 1}', ${sqlLiteral(value)});`);
      lines.push(`INSERT INTO temp.sqlite_parameters VALUES ('?${index + 1}', ${sqlLiteral(value)});`);
    });
    lines.push('.once /dev/null', `${query.trim().replace(/;$/, '')};`);
  }
  return `${lines.join('\n')}\n`;
}

// The processor time (user and system, ms) of each read, in the order given. A first pass warms the page
// cache of the file, as the host's readers have it warm.
export function sqliteProcessorTimes(file, reads) {
  if (reads.length === 0) return [];
  const script = replayScript(reads);
  let times = [];
  for (let pass = 0; pass < 2; pass += 1) {
    const result = spawnSync('sqlite3', ['-readonly', '-bail', file], { input: script, encoding: 'utf8', maxBuffer: 1 << 26 });
    if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr}`);
    times = [...result.stdout.matchAll(/Run Time: real [\d.]+ user ([\d.]+) sys ([\d.]+)/g)].map(
      (match) => (Number(match[1]) + Number(match[2])) * 1000,
    );
  }
  // The inserts of the values are timed too; each read is the last timed line before the next .parameter clear.
  const perRead = [];
  let index = 0;
  for (const { values } of reads) {
    index += 2 * (values ?? []).length;
    perRead.push(times[index]);
    index += 1;
  }
  return perRead;
}

export const sum = (numbers) => numbers.reduce((total, value) => total + value, 0);
