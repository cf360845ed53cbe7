// Exits 0 when the running Node satisfies package.json's engines.node ("^A.B.C || >=X.Y.Z" forms).
// Plain CommonJS without dependencies: it runs before node_modules exists and under old Nodes.
const path = require('path');
const range = require(path.join(__dirname, '..', 'package.json')).engines.node;

function parse(version) {
  return version.replace(/^v/, '').split('.').map(Number);
}

function compare(a, b) {
  for (let i = 0; i < 3; i++) {
    if (a[i] !== b[i]) return a[i] - b[i];
  }
  return 0;
}

function satisfies(version, alternative) {
  const match = /^(\^|>=)\s*(\d+\.\d+\.\d+)$/.exec(alternative.trim());
  if (!match) throw new Error(`unsupported engines.node alternative: ${alternative}`);
  const floor = parse(match[2]);
  if (compare(version, floor) < 0) return false;
  return match[1] === '>=' || version[0] === floor[0];
}

const running = parse(process.versions.node);
process.exit(range.split('||').some((alternative) => satisfies(running, alternative)) ? 0 : 1);
