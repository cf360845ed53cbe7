// The host layer check against a copy of the repository's host with one include planted into a new
// file of a folder (the included header need not exist: the check reads includes, it does not build).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

const repository = join(import.meta.dirname, '../..');
const check = join(import.meta.dirname, 'check-host-layers.mjs');

let root;
before(() => {
  root = mkdtempSync(join(tmpdir(), 'tavori-layers-'));
  cpSync(join(repository, 'CMakeLists.txt'), join(root, 'CMakeLists.txt'));
  cpSync(join(repository, 'src'), join(root, 'src'), { recursive: true });
});
after(() => rmSync(root, { recursive: true, force: true }));

function checkWith(file, include) {
  if (file === undefined) return spawnSync(process.execPath, [check, root], { encoding: 'utf8' });
  const spelled = /^\s*[<"]/.test(include) ? include.trim() : `"${include}"`;
  writeFileSync(join(root, file), `// planted\n#include ${spelled}\n`);
  try {
    return spawnSync(process.execPath, [check, root], { encoding: 'utf8' });
  } finally {
    rmSync(join(root, file));
  }
}

test('the host as it stands passes', () => {
  const result = checkWith();
  assert.equal(result.status, 0, result.stderr);
});

for (const [file, include] of [
  ['src/common/planted.h', 'shell/router.h'],
  ['src/common/planted.cpp', 'backup/archive_reader.h'],
  ['src/database/planted.cpp', 'ipc/ipc_request.h'],
  ['src/backup/planted.cpp', 'card_persistence/note_commands.h'],
  ['src/shell/planted.cpp', 'shell/gtk/main_window.h'],
  ['src/commands/planted.cpp', 'shell/router.h'],
  ['src/commands/planted.cpp', '<shell/router.h>'],
  ['src/commands/planted.cpp', '"../shell/router.h"'],
  ['src/commands/planted.cpp', '"./../shell/../shell/router.h"'],
  ['src/common/planted.h', '  <backup/archive_reader.h>'],
  ['src/backup/planted.cpp', '"../card_persistence/note_commands.h"'],
]) {
  test(`an include from ${file} of ${include} fails and names the line`, () => {
    const result = checkWith(file, include);
    assert.equal(result.status, 1);
    const name = include.trim().replace(/^[<"]|[>"]$/g, '').replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    assert.match(result.stderr, new RegExp(`^${file}:\\d+: .*"${name}"`, 'm'));
  });
}

test('an include downwards or of a library header passes', () => {
  for (const [file, include] of [
    ['src/shell/planted.cpp', 'common/command_error.h'],
    ['src/shell/gtk/planted.cpp', 'shell/router.h'],
    ['src/backup/planted.cpp', 'database/sqlite.h'],
    ['src/common/planted.h', 'nlohmann/json.hpp'],
    ['src/common/planted.h', '<nlohmann/json.hpp>'],
    ['src/shell/planted.cpp', '"../common/command_error.h"'],
    ['src/shell/gtk/planted.cpp', '<shell/router.h>'],
    ['src/planted.cpp', 'shell/gtk/main_window.h'],
  ]) {
    const result = checkWith(file, include);
    assert.equal(result.status, 0, `${file} including ${include}: ${result.stderr}`);
  }
});
