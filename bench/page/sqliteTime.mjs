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
  const lines = ['PRAGMA mmap_size=8589934592;', '.timer on'];
  for (const { query, values } of reads) {
    lines.push('.parameter clear', '.parameter init');
    (values ?? []).forEach((value, index) => {
      lines.push(`INSERT INTO temp.sqlite_parameters VALUES ('$${index + 1}', ${sqlLiteral(value)});`);
      lines.push(`INSERT INTO temp.sqlite_parameters VALUES ('?${index + 1}', ${sqlLiteral(value)});`);
    });
    const statement = `${query.trim().replace(/;$/, '')};`;
    lines.push('.once /dev/null', statement, '.once /dev/null', statement);
  }
  return `${lines.join('\n')}\n`;
}

// The processor time (user and system, ms) of each read, in the order given. Each read runs twice and the
// second run counts: the host's readers are long-lived, so the pages a read needs are warm there too.
export function sqliteProcessorTimes(file, reads) {
  if (reads.length === 0) return [];
  const result = spawnSync('sqlite3', ['-readonly', '-bail', file], { input: replayScript(reads), encoding: 'utf8', maxBuffer: 1 << 26 });
  if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr}`);
  const times = [...result.stdout.matchAll(/Run Time: real [\d.]+ user ([\d.]+) sys ([\d.]+)/g)].map(
    (match) => (Number(match[1]) + Number(match[2])) * 1000,
  );
  // The inserts of the values are timed too: per read, two for each value, then its two runs.
  const perRead = [];
  let index = 0;
  for (const { values } of reads) {
    index += 2 * (values ?? []).length;
    perRead.push(times[index + 1]);
    index += 2;
  }
  return perRead;
}

export const sum = (numbers) => numbers.reduce((total, value) => total + value, 0);
