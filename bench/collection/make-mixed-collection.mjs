#!/usr/bin/env node
// Writes a long-time learner's collection into a new SQLite file with the fresh-install schema, through
// Debian's sqlite3 shell, and the image files of its image-occlusion notes into a media folder. Rows are
// the ones the page writes: all six note types with their content JSON and card variants, random-looking
// UUIDs, states and review logs in the scheduler's key order, reviews at random moments of the four years
// before --now in the order they happened. The same arguments give the same rows and files.
//
//   node bench/collection/make-mixed-collection.mjs <file.db> [--cards 50000] [--reviews 1000000]
//        [--decks 40] [--big-deck 10000] [--due-share 0.1] [--new-share 0.12] [--seed 1]
//        [--now 2026-12-16T12:00:00.000Z] [--media <folder>]
//
// --media defaults to `media` beside the file (the page keeps it as `media/` in the local data folder).
// The file must not exist.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { deflateSync } from 'node:zlib';
import { readGeneratorArguments, startedDirectly } from './commandLine.mjs';

const repository = resolve(import.meta.dirname, '../..');
const DAY = 86_400_000;
const MINUTE = 60_000;

export const MIXED_COLLECTION = {
  cards: 50_000,
  reviews: 1_000_000,
  decks: 40,
  bigDeck: 10_000,
  dueShare: 0.1,
  newShare: 0.12,
  seed: 1,
};
export const LARGE_MIXED_COLLECTION = { ...MIXED_COLLECTION, cards: 200_000, reviews: 4_000_000 };

// mulberry32: small, fast, and its whole state is one 32-bit number, so each card can keep its own.
function nextState(state) {
  return (state + 0x6d2b79f5) >>> 0;
}
function stateValue(state) {
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
function makeRandom(seed) {
  let state = seed >>> 0;
  const random = () => {
    state = nextState(state);
    return stateValue(state);
  };
  random.int = (count) => Math.floor(random() * count);
  random.pick = (list) => list[Math.floor(random() * list.length)];
  return random;
}

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));
// A version 4 UUID as crypto.randomUUID writes it, from the generator instead of the system.
function uuid(random) {
  const bytes = new Array(16);
  for (let i = 0; i < 16; i += 4) {
    const word = Math.floor(random() * 4294967296);
    bytes[i] = word & 255;
    bytes[i + 1] = (word >>> 8) & 255;
    bytes[i + 2] = (word >>> 16) & 255;
    bytes[i + 3] = word >>> 24;
  }
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const h = bytes.map((byte) => HEX[byte]);
  return `${h[0]}${h[1]}${h[2]}${h[3]}-${h[4]}${h[5]}-${h[6]}${h[7]}-${h[8]}${h[9]}-${h[10]}${h[11]}${h[12]}${h[13]}${h[14]}${h[15]}`;
}

const iso = (ms) => new Date(ms).toISOString();
const sql = (value) =>
  value === null ? 'NULL' : typeof value === 'number' ? String(value) : `'${String(value).replaceAll("'", "''")}'`;
const fixed = (value, digits) => Number(value.toFixed(digits));

// ---------------------------------------------------------------- subject areas, decks and texts

const AREAS = [
  {
    name: 'Medicine',
    topics: ['Anatomy', 'Physiology', 'Pharmacology', 'Microbiology', 'Pathology', 'Biochemistry', 'Histology'],
  },
  {
    name: 'Languages',
    topics: ['Spanish vocabulary', 'French grammar', 'Japanese kanji', 'Latin phrases', 'Italian verbs', 'English idioms'],
  },
  { name: 'Computer science', topics: ['Algorithms', 'C++', 'TypeScript', 'SQL', 'Networks', 'Operating systems'] },
  { name: 'Law', topics: ['Civil law', 'Criminal law', 'Constitutional law', 'Contract law'] },
  { name: 'History', topics: ['Ancient Rome', 'Middle Ages', 'Modern Europe', 'World wars'] },
  { name: 'Natural sciences', topics: ['Organic chemistry', 'Physics', 'Genetics', 'Ecology', 'Astronomy'] },
  { name: 'Geography', topics: ['Capitals', 'Rivers and mountains', 'Flags'] },
  { name: 'Music', topics: ['Music theory', 'Composers'] },
];
const LOOSE_TOPICS = ['Driving licence', 'Exam prep', 'Cooking', 'Philosophy', 'Economics', 'Statistics'];

const TERMS = [
  'mitochondrion',
  'homeostasis',
  'synapse',
  'enzyme',
  'ribosome',
  'osmosis',
  'photosynthesis',
  'cortex',
  'ventricle',
  'antibody',
  'hormone',
  'neuron',
  'alveolus',
  'glomerulus',
  'hemoglobin',
  'plasma membrane',
  'binary search',
  'hash table',
  'mutex',
  'pointer',
  'closure',
  'transaction',
  'index',
  'deadlock',
  'habeas corpus',
  'tort',
  'precedent',
  'jurisdiction',
  'statute',
  'consideration',
  'estoppel',
  'liability',
  'aqueduct',
  'feudalism',
  'reformation',
  'renaissance',
  'senate',
  'legion',
  'guild',
  'treaty',
  'isotope',
  'catalyst',
  'entropy',
  'momentum',
  'allele',
  'genome',
  'nebula',
  'orbit',
  'estuary',
  'plateau',
  'delta',
  'fjord',
  'cadence',
  'fugue',
  'sonata',
  'interval',
];
const VERBS = [
  'regulates',
  'stores',
  'transports',
  'protects',
  'converts',
  'limits',
  'describes',
  'explains',
  'connects',
  'separates',
];
const OBJECTS = [
  'the flow of information',
  'energy in the cell',
  'the balance of the system',
  'the rights of the parties',
  'the order of operations',
  'the structure of the state',
  'the movement of ions',
  'the shape of the melody',
  'the exchange of gases',
  'access to shared memory',
  'the course of the river',
  'the result of the reaction',
];
const EXTRAS = [
  '',
  '',
  '',
  '\n\n**Remember:** this comes up in almost every exam.',
  '\n\n- first aspect\n- second aspect\n- third aspect',
  '\n\n```\nconst value = compute(input);\nreturn value ?? fallback;\n```',
  '\n\nSee also the chapter on *regulation* and *feedback*.',
];

function sentence(random, n) {
  const term = random.pick(TERMS);
  return { term, text: `The ${term} ${random.pick(VERBS)} ${random.pick(OBJECTS)} (item ${n}).` };
}

// ---------------------------------------------------------------- the six note types

function basicNote(random, n) {
  const { term, text } = sentence(random, n);
  const front = `What is the role of the ${term} in ${random.pick(OBJECTS)}? (${n})`;
  const back = `${text} ${random.pick(['It is essential.', 'It varies with context.', 'It was described first in the 19th century.'])}${random.pick(EXTRAS)}`;
  return { type: 'basic', content: { front, back }, variants: [{ templateKey: 'basic', front, back }] };
}

function reverseNote(random, n) {
  const sideA = `${random.pick(TERMS)} ${n}`;
  const sideB = `${random.pick(['el', 'la', 'le', 'der', 'die'])} ${random.pick(TERMS).split(' ')[0]}o ${n}`;
  return {
    type: 'reverse',
    content: { sideA, sideB },
    variants: [
      { templateKey: 'reverse:a-to-b', front: sideA, back: sideB },
      { templateKey: 'reverse:b-to-a', front: sideB, back: sideA },
    ],
  };
}

function clozeNote(random, n, gaps) {
  const answers = [];
  const hints = [];
  const parts = [];
  for (let gap = 1; gap <= gaps; gap += 1) {
    const answer = random.pick(TERMS);
    const hint = random() < 0.2 ? random.pick(['noun', 'structure', 'concept']) : null;
    answers.push(answer);
    hints.push(hint);
    parts.push(`{{c${gap}::${answer}${hint === null ? '' : `::${hint}`}}}`);
  }
  const connectors = [' works together with ', ' depends on ', ' is opposed by '];
  let text = `In case ${n}, the ${parts[0]}`;
  for (let gap = 1; gap < gaps; gap += 1) text += `${connectors[gap - 1]}the ${parts[gap]}`;
  text += ` and ${random.pick(VERBS)} ${random.pick(OBJECTS)}.`;
  const render = (hidden) => {
    let out = `In case ${n}, the ${hidden === 1 ? (hints[0] === null ? '`[\u2026]`' : `\`[${hints[0]}]\``) : answers[0]}`;
    for (let gap = 1; gap < gaps; gap += 1) {
      const shown = hidden === gap + 1 ? (hints[gap] === null ? '`[\u2026]`' : `\`[${hints[gap]}]\``) : answers[gap];
      out += `${connectors[gap - 1]}the ${shown}`;
    }
    return out + text.slice(text.lastIndexOf(' and '));
  };
  const back = render(0);
  const variants = [];
  for (let gap = 1; gap <= gaps; gap += 1) variants.push({ templateKey: `cloze:c${gap}`, front: render(gap), back });
  return { type: 'cloze', content: { text }, variants };
}

function typedRecallNote(random, n) {
  const expectedAnswer = random.pick(TERMS);
  const prompt = `Type the term: it ${random.pick(VERBS)} ${random.pick(OBJECTS)} (${n})`;
  const acceptedAnswers = random() < 0.4 ? [`${expectedAnswer}s`] : [];
  const content = { prompt, expectedAnswer, acceptedAnswers, caseSensitive: random() < 0.1 };
  return { type: 'typed-recall', content, variants: [{ templateKey: 'typed-recall', front: prompt, back: expectedAnswer }] };
}

function multipleChoiceNote(random, n) {
  const count = 3 + random.int(3);
  const allowMultiple = random() < 0.1;
  const correct = new Set([random.int(count)]);
  if (allowMultiple) correct.add((random.int(count - 1) + [...correct][0] + 1) % count);
  const ids = ['option-a', 'option-b', 'option-c', 'option-d'];
  const options = [];
  for (let i = 0; i < count; i += 1) {
    options.push({
      id: i < 4 ? ids[i] : uuid(random),
      text: `${random.pick(TERMS)} (${String.fromCharCode(65 + i)})`,
      correct: correct.has(i),
    });
  }
  const prompt = `Which of these ${random.pick(VERBS)} ${random.pick(OBJECTS)}? (${n})`;
  const explanation = random() < 0.5 ? sentence(random, n).text : '';
  const back = options
    .filter((option) => option.correct)
    .map((option) => option.text)
    .join(' | ');
  return {
    type: 'multiple-choice',
    content: { prompt, options, explanation, allowMultiple },
    variants: [{ templateKey: 'multiple-choice', front: prompt, back }],
  };
}

function imageOcclusionNote(random, n, masksWanted, assetId) {
  const masks = [];
  for (let i = 0; i < masksWanted; i += 1) {
    const width = 0.08 + random() * 0.2;
    const height = 0.05 + random() * 0.12;
    masks.push({
      id: uuid(random),
      x: random() * (1 - width),
      y: random() * (1 - height),
      width,
      height,
      label: `${random.pick(TERMS)} ${i + 1}`,
    });
  }
  const prompt = random() < 0.5 ? '' : 'Name the labelled structure';
  const content = { imageAssetId: assetId, masks, mode: random() < 0.7 ? 'hide-all' : 'hide-one', prompt };
  const variants = masks.map((mask, index) => ({
    templateKey: `mask:${mask.id}`,
    front: prompt === '' ? `Image occlusion ${index + 1}` : prompt,
    back: mask.label,
  }));
  return { type: 'image-occlusion', content, variants, image: n };
}

// ---------------------------------------------------------------- PNG images

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A diagram-like picture: a shaded background, coloured blocks and a grainy photo-like area.
function makePng(random, width = 480, height = 360) {
  const stride = width * 3 + 1;
  const raw = Buffer.alloc(stride * height);
  const paint = (x0, y0, w, h, color, grain) => {
    let noise = Math.floor(random() * 4294967296) >>> 0;
    for (let y = y0; y < Math.min(height, y0 + h); y += 1) {
      for (let x = x0; x < Math.min(width, x0 + w); x += 1) {
        const at = y * stride + 1 + x * 3;
        for (let channel = 0; channel < 3; channel += 1) {
          let value = color[channel] - (y >> 3);
          if (grain) {
            noise = (Math.imul(noise, 1664525) + 1013904223) >>> 0;
            value += (noise >>> 26) - 32;
          }
          raw[at + channel] = value < 0 ? 0 : value > 255 ? 255 : value;
        }
      }
    }
  };
  paint(0, 0, width, height, [200 + random.int(55), 200 + random.int(55), 200 + random.int(55)], false);
  for (let block = 0; block < 6; block += 1) {
    paint(
      random.int(width),
      random.int(height),
      20 + random.int(160),
      20 + random.int(120),
      [random.int(256), random.int(256), random.int(256)],
      false,
    );
  }
  paint(random.int(width / 2), random.int(height / 2), width / 3, height / 3, [128, 128, 128], true);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(raw, { level: 6 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---------------------------------------------------------------- writing

class Sink {
  constructor(child) {
    this.child = child;
    this.buffered = [];
    this.size = 0;
  }
  async write(text) {
    this.buffered.push(text);
    this.size += text.length;
    if (this.size > 1 << 20) await this.flush();
  }
  async flush() {
    if (this.buffered.length === 0) return;
    const chunk = this.buffered.join('');
    this.buffered = [];
    this.size = 0;
    if (!this.child.stdin.write(chunk)) await new Promise((resolveDrain) => this.child.stdin.once('drain', resolveDrain));
  }
}

// Rows of one table, several hundred per statement.
class Inserter {
  constructor(sink, head) {
    this.sink = sink;
    this.head = head;
    this.rows = [];
  }
  async add(values) {
    this.rows.push(`(${values.map(sql).join(',')})`);
    if (this.rows.length >= 400) await this.end();
  }
  async end() {
    if (this.rows.length === 0) return;
    const statement = `${this.head} VALUES ${this.rows.join(',\n')};\n`;
    this.rows = [];
    await this.sink.write(statement);
  }
}

const RATING_WEIGHTS = [0.12, 0.1, 0.68, 0.1];
function drawRating(value) {
  let sum = 0;
  for (let i = 0; i < 4; i += 1) {
    sum += RATING_WEIGHTS[i];
    if (value < sum) return i + 1;
  }
  return 4;
}

export async function makeMixedCollection(file, options = {}) {
  const size = { ...MIXED_COLLECTION, now: new Date().toISOString(), ...options };
  const mediaFolder = size.media ?? join(dirname(file), 'media');
  if (existsSync(file)) throw new Error(`${file} exists already`);
  const random = makeRandom(size.seed * 2654435761 + 17);
  const now = Date.parse(size.now);
  const start = now - 4 * 365 * DAY;
  const { cards: cardTotal, reviews: reviewTotal } = size;

  // Subject areas and decks: the big deck first, the others in areas, a few loose ones.
  const areas = AREAS.map((area, index) => ({
    id: uuid(random),
    name: area.name,
    sortOrder: index,
    createdAt: start - (AREAS.length - index) * DAY,
  }));
  // Topics of all areas in turn, a loose deck after every sixth; more decks than topics repeat them numbered.
  const topics = [];
  AREAS.forEach((area, areaIndex) => area.topics.forEach((topic) => topics.push({ name: topic, areaIndex })));
  const deckNames = [];
  for (let i = 0, loose = 0; deckNames.length < size.decks; i += 1) {
    if (deckNames.length % 7 === 6 && loose < LOOSE_TOPICS.length)
      deckNames.push({ name: LOOSE_TOPICS[loose++], areaIndex: null });
    else {
      const round = Math.floor(i / topics.length);
      const { name, areaIndex } = topics[i % topics.length];
      deckNames.push({ name: round === 0 ? name : `${name} ${round + 1}`, areaIndex });
    }
  }
  const orderInArea = new Map();
  const decks = deckNames.map(({ name, areaIndex }, index) => {
    const key = areaIndex ?? 'none';
    const sortOrder = orderInArea.get(key) ?? 0;
    orderInArea.set(key, sortOrder + 1);
    return {
      id: uuid(random),
      name,
      description: random() < 0.6 ? `Cards for ${name.toLowerCase()}` : '',
      createdAt: start + Math.floor((index / Math.max(1, size.decks)) ** 2 * 2.5 * 365 * DAY),
      areaId: areaIndex === null ? null : areas[areaIndex].id,
      sortOrder,
      weight: 0.3 + random() * 1.7,
      cards: 0,
    };
  });
  const bigDeck = decks.length > 1 && cardTotal > size.bigDeck ? decks[0] : null;

  // Notes in creation order until the cards are all made; cards keep their note's moment.
  const notes = [];
  const cardNote = new Int32Array(cardTotal);
  const cardCreated = new Float64Array(cardTotal);
  let cardCount = 0;
  let imageCount = 0;
  let lastMoment = start;
  while (cardCount < cardTotal && decks.length > 0) {
    const n = notes.length;
    const left = cardTotal - cardCount;
    const roll = random();
    let note;
    if (roll < 0.3 || left === 1) note = basicNote(random, n);
    else if (roll < 0.45) note = reverseNote(random, n);
    else if (roll < 0.65) note = clozeNote(random, n, Math.min(left, 1 + random.int(3)));
    else if (roll < 0.8) note = typedRecallNote(random, n);
    else if (roll < 0.95) note = multipleChoiceNote(random, n);
    else note = imageOcclusionNote(random, imageCount++, Math.min(left, 1 + random.int(5)), uuid(random));
    const moment = Math.max(
      lastMoment + 1 + random.int(1000),
      start + Math.floor((cardCount / cardTotal) ** 1.15 * (now - start - 2 * DAY)),
    );
    lastMoment = moment;
    const open = decks.filter(
      (deck) => deck.createdAt < moment && (deck !== bigDeck || deck.cards + note.variants.length <= size.bigDeck),
    );
    const candidates = open.length > 0 ? open : decks.filter((deck) => deck !== bigDeck);
    // The big deck is favoured just enough to fill up before the end.
    const bigWeight = bigDeck && candidates.includes(bigDeck) ? (size.bigDeck / cardTotal) * 1.15 : 0;
    const others = candidates.filter((deck) => deck !== bigDeck);
    let deck;
    if (bigWeight > 0 && (random() < bigWeight || others.length === 0)) deck = bigDeck;
    else {
      const total = others.reduce((sum, d) => sum + d.weight, 0);
      let target = random() * total;
      deck = others[others.length - 1] ?? bigDeck;
      for (const candidate of others) {
        target -= candidate.weight;
        if (target <= 0) {
          deck = candidate;
          break;
        }
      }
    }
    deck.cards += note.variants.length;
    note.id = uuid(random);
    note.deckId = deck.id;
    note.createdAt = moment;
    if (note.type === 'image-occlusion')
      note.media = {
        id: note.content.imageAssetId,
        path: `media/${uuid(random)}.png`,
        name: `diagram-${String(note.image + 1).padStart(4, '0')}.png`,
      };
    note.firstCard = cardCount;
    for (const variant of note.variants) {
      variant.id = uuid(random);
      cardNote[cardCount] = n;
      cardCreated[cardCount] = moment;
      cardCount += 1;
    }
    notes.push(note);
  }

  // Who is new, who is due, how many reviews each rated card has and when the last one was.
  const isNew = new Uint8Array(cardTotal);
  const recent = Math.floor(cardTotal * size.newShare * 0.5);
  let newCount = 0;
  for (let card = cardTotal - recent; card < cardTotal; card += 1) ((isNew[card] = 1), (newCount += 1));
  const wantedNew = Math.max(Math.round(cardTotal * size.newShare), cardTotal - reviewTotal);
  while (newCount < wantedNew) {
    const card = random.int(cardTotal);
    if (!isNew[card]) ((isNew[card] = 1), (newCount += 1));
  }
  const rated = [];
  for (let card = 0; card < cardTotal; card += 1) if (!isNew[card]) rated.push(card);
  const isDue = new Uint8Array(cardTotal);
  for (let i = 0, due = Math.min(rated.length, Math.round(cardTotal * size.dueShare)); i < due; i += 1) {
    const j = i + random.int(rated.length - i);
    [rated[i], rated[j]] = [rated[j], rated[i]];
    isDue[rated[i]] = 1;
  }
  rated.sort((a, b) => a - b);
  const lastReview = new Float64Array(cardTotal);
  const dueAt = new Float64Array(cardTotal);
  for (const card of rated) {
    const created = cardCreated[card];
    const from = Math.max(created + MINUTE, now - (isDue[card] ? 120 : 180) * DAY);
    lastReview[card] = Math.min(now - MINUTE, from + random() * Math.max(0, now - MINUTE - from));
    dueAt[card] = isDue[card]
      ? lastReview[card] + random() * (now - lastReview[card])
      : now + MINUTE + random() ** 1.5 * 200 * DAY;
  }
  const reviewCount = new Uint32Array(cardTotal);
  const weights = rated.map((card) => (lastReview[card] - cardCreated[card] + DAY) * (0.3 + random() * 1.4));
  const weightSum = weights.reduce((sum, w) => sum + w, 0);
  const spare = reviewTotal - rated.length;
  let placed = 0;
  rated.forEach((card, i) => {
    reviewCount[card] = 1 + Math.floor((spare * weights[i]) / weightSum);
    placed += reviewCount[card];
  });
  while (placed < reviewTotal && rated.length > 0) {
    reviewCount[rated[random.int(rated.length)]] += 1;
    placed += 1;
  }

  // Review moments: the first soon after the card was made, the last at lastReview, the rest in between;
  // then all of them in the order they happened (by minute, then within the minute).
  const reviewAt = new Float64Array(placed);
  const reviewCard = new Int32Array(placed);
  let at = 0;
  for (const card of rated) {
    const count = reviewCount[card];
    const created = cardCreated[card];
    const last = lastReview[card];
    const first = count === 1 ? last : Math.min(last - count, created + random() * Math.min(2 * DAY, last - created));
    const times = [];
    for (let i = 1; i < count - 1; i += 1) times.push(first + random() * (last - first));
    times.sort((a, b) => a - b);
    const moments = count === 1 ? [last] : [first, ...times, last];
    let previous = -Infinity;
    for (const moment of moments) {
      const value = Math.max(Math.floor(moment), previous + 1);
      previous = value;
      reviewAt[at] = value;
      reviewCard[at] = card;
      at += 1;
    }
  }
  const bucketOf = (ms) => Math.floor((ms - start) / MINUTE);
  const buckets = bucketOf(now) + 2;
  const bucketStart = new Int32Array(buckets + 1);
  for (let i = 0; i < placed; i += 1) bucketStart[bucketOf(reviewAt[i]) + 1] += 1;
  for (let b = 0; b < buckets; b += 1) bucketStart[b + 1] += bucketStart[b];
  const order = new Int32Array(placed);
  const fill = bucketStart.slice();
  for (let i = 0; i < placed; i += 1) order[fill[bucketOf(reviewAt[i])]++] = i;
  for (let b = 0; b < buckets; b += 1) {
    for (let i = bucketStart[b] + 1; i < bucketStart[b + 1]; i += 1) {
      const item = order[i];
      let j = i - 1;
      while (j >= bucketStart[b] && reviewAt[order[j]] > reviewAt[item]) ((order[j + 1] = order[j]), (j -= 1));
      order[j + 1] = item;
    }
  }

  // The sqlite3 shell builds the file: tables first, rows, then the rest of the schema (indexes and
  // triggers), so that the secondary indexes are built by sorting instead of row by row.
  const schema = readFileSync(resolve(repository, 'ui/data/schema.sql'), 'utf8');
  const tables = schema
    .split(/;\s*$/m)
    .map((statement) => statement.trim())
    .filter((statement) =>
      statement
        .replace(/^--.*$/gm, '')
        .trim()
        .startsWith('CREATE TABLE'),
    )
    .map((statement) => `${statement};\n`);
  mkdirSync(mediaFolder, { recursive: true });
  const child = spawn('sqlite3', ['-bail', file], { stdio: ['pipe', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (data) => (stderr += data));
  const exited = new Promise((resolveExit) => child.on('close', resolveExit));
  const sink = new Sink(child);
  await sink.write('PRAGMA journal_mode = OFF;\nPRAGMA synchronous = OFF;\nPRAGMA cache_size = -524288;\nBEGIN;\n');
  await sink.write(tables.join(''));

  const areaRows = new Inserter(sink, 'INSERT INTO subject_areas (id, name, sort_order, created_at)');
  for (const area of areas) await areaRows.add([area.id, area.name, area.sortOrder, iso(area.createdAt)]);
  await areaRows.end();
  const deckRows = new Inserter(sink, 'INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order)');
  for (const deck of decks)
    await deckRows.add([deck.id, deck.name, deck.description, iso(deck.createdAt), deck.areaId, deck.sortOrder]);
  await deckRows.end();
  const noteRows = new Inserter(sink, 'INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at)');
  const mediaRows = new Inserter(
    sink,
    'INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name, sort_order)',
  );
  const imageRandom = makeRandom(size.seed * 40503 + 3);
  for (const note of notes) {
    const created = iso(note.createdAt);
    await noteRows.add([note.id, note.deckId, note.type, JSON.stringify(note.content), created, created]);
    if (note.media) {
      await mediaRows.add([note.media.id, note.id, 'image-occlusion-source', note.media.path, 'image/png', note.media.name, 0]);
      writeFileSync(join(mediaFolder, note.media.path.slice('media/'.length)), makePng(imageRandom));
    }
  }
  await noteRows.end();
  await mediaRows.end();

  // Each card's memory state evolves with its own reviews and its own generator, review by review.
  const stability = new Float64Array(cardTotal);
  const difficulty = new Float64Array(cardTotal);
  const state = new Uint8Array(cardTotal);
  const reps = new Uint16Array(cardTotal);
  const lapses = new Uint16Array(cardTotal);
  const steps = new Uint8Array(cardTotal);
  const previousReview = new Float64Array(cardTotal);
  const scheduled = new Float64Array(cardTotal);
  const scheduledDays = new Uint16Array(cardTotal);
  const elapsed = new Uint16Array(cardTotal);
  const left = reviewCount.slice();
  const cardRandom = new Uint32Array(cardTotal);
  for (let card = 0; card < cardTotal; card += 1) cardRandom[card] = (size.seed * 7919 + card * 104729) >>> 0;
  const cardValue = (card) => {
    cardRandom[card] = nextState(cardRandom[card]);
    return stateValue(cardRandom[card]);
  };
  const cardId = (card) => notes[cardNote[card]].variants[card - notes[cardNote[card]].firstCard].id;
  const reviewRows = new Inserter(
    sink,
    'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json)',
  );
  for (let k = 0; k < placed; k += 1) {
    const i = order[k];
    const card = reviewCard[i];
    const moment = reviewAt[i];
    const rating = drawRating(cardValue(card));
    const before = state[card];
    const elapsedDays = before === 0 ? 0 : Math.floor((moment - previousReview[card]) / DAY);
    const log = {
      rating,
      state: before,
      due: iso(before === 0 ? moment : scheduled[card]),
      stability: fixed(stability[card], 8),
      difficulty: fixed(difficulty[card], 8),
      elapsed_days: elapsedDays,
      last_elapsed_days: elapsed[card],
      scheduled_days: scheduledDays[card],
      learning_steps: steps[card],
      review: iso(moment),
    };
    let s = stability[card];
    let d = difficulty[card];
    let after;
    if (before === 0) {
      s = [0.40255, 1.18385, 3.173, 15.69105][rating - 1];
      d = [6.4133, 5.11217, 2.11810397, 1][rating - 1] + cardValue(card) * 0.5;
      after = rating === 4 ? 2 : 1;
      steps[card] = rating === 3 ? 1 : 0;
    } else {
      // A review long before the due moment teaches the scheduler less than one at it.
      const growth = [0.25, 1.2, 1.8 + cardValue(card), 3.5][rating - 1];
      const ripeness = Math.min(1, elapsedDays / Math.max(1, s));
      s = Math.min(36_500, Math.max(0.1, rating === 1 ? s * growth : s * (1 + (growth - 1) * ripeness)));
      d = Math.min(10, Math.max(1, d + [0.8, 0.3, -0.05, -0.4][rating - 1]));
      after = rating === 1 ? 3 : 2;
      if (rating === 1) lapses[card] += 1;
      steps[card] = 0;
    }
    reps[card] += 1;
    left[card] -= 1;
    const next =
      left[card] === 0
        ? Math.max(dueAt[card], moment + MINUTE)
        : after === 2
          ? moment + Math.max(1, Math.round(s)) * DAY
          : moment + (rating === 1 ? 10 * MINUTE : DAY);
    stability[card] = s;
    difficulty[card] = d;
    state[card] = after;
    elapsed[card] = elapsedDays;
    scheduledDays[card] = after === 2 ? Math.max(0, Math.round((next - moment) / DAY)) : 0;
    previousReview[card] = moment;
    scheduled[card] = next;
    await reviewRows.add([uuid(random), cardId(card), rating, iso(moment), iso(next), before, after, JSON.stringify(log)]);
  }
  await reviewRows.end();

  const cardRows = new Inserter(
    sink,
    'INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id, template_key)',
  );
  for (let card = 0; card < cardTotal; card += 1) {
    const note = notes[cardNote[card]];
    const variant = note.variants[card - note.firstCard];
    let fsrsState = null;
    if (!isNew[card]) {
      fsrsState = JSON.stringify({
        due: iso(scheduled[card]),
        stability: fixed(stability[card], 8),
        difficulty: fixed(difficulty[card], 8),
        elapsed_days: elapsed[card],
        scheduled_days: scheduledDays[card],
        learning_steps: steps[card],
        reps: reps[card],
        lapses: lapses[card],
        state: state[card],
        last_review: iso(previousReview[card]),
      });
    }
    await cardRows.add([
      variant.id,
      note.deckId,
      variant.front,
      variant.back,
      iso(note.createdAt),
      fsrsState,
      isNew[card] ? null : iso(scheduled[card]),
      isNew[card] ? null : iso(previousReview[card]),
      note.id,
      variant.templateKey,
    ]);
  }
  await cardRows.end();
  await sink.write(`${schema}\n`);
  await sink.write(
    "UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1;\nCOMMIT;\nPRAGMA journal_mode = WAL;\n",
  );
  await sink.flush();
  child.stdin.end();
  const status = await exited;
  if (status !== 0) throw new Error(`sqlite3 failed: ${stderr}`);
  return { file, media: mediaFolder, notes: notes.length, cards: cardCount, reviews: placed, images: imageCount };
}

if (startedDirectly(import.meta.filename)) {
  const { file, options } = readGeneratorArguments(
    'make-mixed-collection.mjs <file.db> [--cards N] [--reviews N] [--decks N] [--big-deck N] [--due-share X] [--new-share X] [--seed N] [--now ISO] [--media DIR]',
    {
      numbers: {
        cards: 'cards',
        reviews: 'reviews',
        decks: 'decks',
        'big-deck': 'bigDeck',
        'due-share': 'dueShare',
        'new-share': 'newShare',
        seed: 'seed',
      },
      texts: { media: 'media' },
    },
  );
  const started = performance.now();
  const made = await makeMixedCollection(file, options);
  console.log(
    `${made.file}: ${made.notes} notes, ${made.cards} cards, ${made.reviews} reviews, ${made.images} images in ${made.media}; ` +
      `${((performance.now() - started) / 1000).toFixed(1)} s`,
  );
}
