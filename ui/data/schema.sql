-- Fresh-install schema of the database file, one statement per ";" at the end of a line.
-- Every statement is idempotent, so running the file again on the same database changes nothing.

CREATE TABLE IF NOT EXISTS decks (
  id TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  cover_path TEXT,
  cover_mime_type TEXT,
  cover_original_name TEXT,
  subject_area_id TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS subject_areas (
  id TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_subject_areas_name_nocase ON subject_areas (name COLLATE NOCASE);

CREATE TABLE IF NOT EXISTS cards (
  id TEXT NOT NULL PRIMARY KEY,
  deck_id TEXT NOT NULL REFERENCES decks (id) ON DELETE CASCADE,
  front TEXT NOT NULL,
  back TEXT NOT NULL,
  created_at TEXT NOT NULL,
  fsrs_state TEXT,
  next_review_at TEXT,
  last_review_at TEXT,
  note_id TEXT,
  template_key TEXT NOT NULL DEFAULT 'basic'
);

CREATE TABLE IF NOT EXISTS card_notes (
  id TEXT NOT NULL PRIMARY KEY,
  deck_id TEXT NOT NULL REFERENCES decks (id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('basic', 'typed-recall', 'cloze', 'image-occlusion', 'reverse', 'multiple-choice')),
  content_json TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS note_media (
  id TEXT NOT NULL PRIMARY KEY,
  note_id TEXT NOT NULL REFERENCES card_notes (id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  relative_path TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  original_name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0
);

-- A deck's notes by id with their type, so a deck's list looks its notes up within the deck's part of the
-- index rather than across the whole collection's.
CREATE INDEX IF NOT EXISTS idx_card_notes_deck_type ON card_notes (deck_id, id, type);

CREATE INDEX IF NOT EXISTS idx_cards_note ON cards (note_id);

CREATE INDEX IF NOT EXISTS idx_note_media_note ON note_media (note_id, role, sort_order);

CREATE TRIGGER IF NOT EXISTS trg_cards_note_exists_insert
BEFORE INSERT ON cards
WHEN NEW.note_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM card_notes WHERE id = NEW.note_id)
BEGIN SELECT RAISE(ABORT, 'Invalid cards.note_id'); END;

CREATE TRIGGER IF NOT EXISTS trg_cards_note_exists_update
BEFORE UPDATE OF note_id ON cards
WHEN NEW.note_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM card_notes WHERE id = NEW.note_id)
BEGIN SELECT RAISE(ABORT, 'Invalid cards.note_id'); END;

CREATE TRIGGER IF NOT EXISTS trg_card_notes_delete_cards
AFTER DELETE ON card_notes
BEGIN DELETE FROM cards WHERE note_id = OLD.id; END;

CREATE TABLE IF NOT EXISTS card_media (
  id TEXT NOT NULL PRIMARY KEY,
  card_id TEXT NOT NULL REFERENCES cards (id) ON DELETE CASCADE,
  side TEXT NOT NULL CHECK (side IN ('front', 'back')),
  relative_path TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  original_name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS reviews (
  id TEXT NOT NULL PRIMARY KEY,
  card_id TEXT NOT NULL REFERENCES cards (id) ON DELETE CASCADE,
  rating INTEGER NOT NULL,
  reviewed_at TEXT NOT NULL,
  scheduled_at TEXT NOT NULL,
  state_before INTEGER NOT NULL,
  state_after INTEGER NOT NULL,
  log_json TEXT NOT NULL
);

-- A deck's cards with their notes, read from the index alone: the deck's notes and each note's first card.
CREATE INDEX IF NOT EXISTS idx_cards_deck_note ON cards (deck_id, note_id);

CREATE INDEX IF NOT EXISTS idx_cards_next_review ON cards (next_review_at);

CREATE INDEX IF NOT EXISTS idx_reviews_card_id ON reviews (card_id);

CREATE INDEX IF NOT EXISTS idx_card_media_card ON card_media (card_id, side, sort_order);

-- For large collections: local days as ranges of review moments, counts by rating, a card's counts
-- by rating and its newest review, and a deck's cards with their schedule, each read from an index alone.
CREATE INDEX IF NOT EXISTS idx_reviews_reviewed_at ON reviews (reviewed_at);

CREATE INDEX IF NOT EXISTS idx_reviews_rating ON reviews (rating);

CREATE INDEX IF NOT EXISTS idx_reviews_card_rating ON reviews (card_id, rating);

CREATE INDEX IF NOT EXISTS idx_reviews_card_latest ON reviews (card_id, reviewed_at, id, rating);

CREATE INDEX IF NOT EXISTS idx_cards_deck_schedule ON cards (deck_id, next_review_at, created_at, id);

-- The cards whose due moment is not a plain valid ISO 8601 UTC moment (normally none), so that a due test
-- by text order needs SQLite's own reading only for them; the same condition as the overview's deck read.
CREATE INDEX IF NOT EXISTS idx_cards_deck_irregular_due ON cards (deck_id, next_review_at)
  WHERE next_review_at IS NOT NULL AND NOT (typeof(next_review_at) = 'text' AND
    next_review_at GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
    substr(next_review_at, 6, 2) BETWEEN '01' AND '12' AND substr(next_review_at, 12, 2) < '24' AND
    (substr(next_review_at, 9, 2) BETWEEN '01' AND '28' OR (substr(next_review_at, 9, 2) IN ('29', '30') AND substr(next_review_at, 6, 2) <> '02') OR
      (substr(next_review_at, 9, 2) = '31' AND substr(next_review_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))));

-- The reviews whose local day SQLite works out itself (normally none): not a plain valid ISO 8601 UTC moment,
-- or outside the years in which the page's day ranges and SQLite agree; the condition of the review-day reads.
CREATE INDEX IF NOT EXISTS idx_reviews_unranged_days ON reviews (reviewed_at, rating)
  WHERE NOT (((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
    '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
    substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at,
    9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02')
    OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10',
    '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
    '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
    '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) %
    100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0))) AND reviewed_at >=
    '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z');

-- A deck's cards in creation order without sorting them, for the study queue.
CREATE INDEX IF NOT EXISTS idx_cards_deck_created ON cards (deck_id, created_at);

-- The never rated cards in creation order, so the list of the next cards due reads its first ones without
-- sorting every new card.
CREATE INDEX IF NOT EXISTS idx_cards_new_created ON cards (created_at) WHERE next_review_at IS NULL;

CREATE INDEX IF NOT EXISTS idx_decks_subject_area ON decks (subject_area_id, sort_order);

CREATE TABLE IF NOT EXISTS app_settings (
  id INTEGER NOT NULL PRIMARY KEY CHECK (id = 1),
  daily_goal INTEGER NOT NULL DEFAULT 50,
  request_retention REAL NOT NULL DEFAULT 0.90,
  language TEXT NOT NULL DEFAULT 'de',
  theme TEXT NOT NULL DEFAULT 'dark',
  onboarding_completed INTEGER NOT NULL DEFAULT 0
);

INSERT OR IGNORE INTO app_settings (id, daily_goal, request_retention) VALUES (1, 50, 0.90);

-- An import of cards from a file while it runs: the largest row ids before it began, so that the start
-- after a crash can remove every row the unfinished import made. Never part of a backup.
CREATE TABLE IF NOT EXISTS card_import_runs (
  id TEXT NOT NULL PRIMARY KEY,
  started_at TEXT NOT NULL,
  last_area_rowid INTEGER NOT NULL,
  last_deck_rowid INTEGER NOT NULL,
  last_note_rowid INTEGER NOT NULL,
  last_card_rowid INTEGER NOT NULL
);

-- Derived: each card's review counts, newest rating and the parts of its stored state the statistics read,
-- so that they need not parse every state and walk every review. Kept by the triggers below, which
-- recompute a card's row from card_review_facts_source whenever its card or one of its reviews changes.
-- Never part of a backup; a full restore rebuilds it from the view. Rows are clustered by deck.
-- la: 1 when the newest rating is Again, 0 for another number or none, 2 for anything else.
-- sure: the state is read here exactly as the page reads it (see the view); has_state: a state is stored.
CREATE TABLE IF NOT EXISTS card_review_facts (
  deck_id TEXT NOT NULL,
  card_id TEXT NOT NULL,
  reviews INTEGER NOT NULL,
  successful INTEGER NOT NULL,
  last_rating,
  la INTEGER NOT NULL,
  sure INTEGER NOT NULL,
  has_state INTEGER NOT NULL,
  st,
  sb,
  lp,
  lr_ms,
  has_due INTEGER NOT NULL,
  due_ms,
  PRIMARY KEY (deck_id, card_id)
) WITHOUT ROWID;

CREATE INDEX IF NOT EXISTS idx_card_review_facts_card ON card_review_facts (card_id);

-- A card's row of card_review_facts, its columns in the table's order. The state counts as sure when it is
-- valid JSON text without escapes or booleans (SQLite reads true as 1), each key read here appears at most
-- once (SQLite and JSON.parse then read the same value), its characters are its bytes, state and lapses are
-- integers and, unless new, its stability lies in the scheduler's range and its last review is a moment in
-- the form toISOString writes; and the newest rating is a number. Moments are milliseconds since the epoch
-- (SQLite keeps whole milliseconds, so whole seconds plus the text's milliseconds are the moment exactly),
-- NULL for any other text. DISTINCT (redundant over the card's id) keeps SQLite from copying the newest-review
-- probe into every place that reads it, while a filter on card_id still reaches the cards index.
CREATE VIEW IF NOT EXISTS card_review_facts_source AS
SELECT deck_id, card_id, reviews, successful, last_rating, la,
  la <> 2 AND COALESCE(plain AND typeof(st) = 'integer' AND typeof(lp) = 'integer' AND (st = 0 OR
    (typeof(sb) IN ('integer', 'real') AND sb BETWEEN 0.01 AND 1e9 AND (lr IS NULL OR lr_ms IS NOT NULL))), 0) AS sure,
  has_state, st, sb, lp, lr_ms, has_due, due_ms
FROM (SELECT *,
    CASE WHEN last_rating IS NULL THEN 0 WHEN typeof(last_rating) NOT IN ('integer', 'real') THEN 2
      WHEN last_rating = 1 THEN 1 ELSE 0 END AS la,
    CASE WHEN typeof(lr) = 'text' AND
      lr GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
      substr(lr, 12, 2) < '24' THEN unixepoch(lr) * 1000 + CAST(substr(lr, 21, 3) AS INTEGER) END AS lr_ms
  FROM (SELECT DISTINCT c.deck_id AS deck_id, c.id AS card_id,
      (SELECT COUNT(*) FROM reviews r WHERE r.card_id = c.id) AS reviews,
      (SELECT COUNT(*) FROM reviews r WHERE r.card_id = c.id AND r.rating >= 3) AS successful,
      (SELECT r.rating FROM reviews r WHERE r.card_id = c.id ORDER BY r.reviewed_at DESC, r.id DESC LIMIT 1) AS last_rating,
      (typeof(c.fsrs_state) = 'text' AND length(c.fsrs_state) = length(CAST(c.fsrs_state AS BLOB)) AND
        c.fsrs_state NOT GLOB '*\*' AND c.fsrs_state NOT GLOB '*true*' AND c.fsrs_state NOT GLOB '*false*' AND
        c.fsrs_state NOT GLOB '*"state"*"state"*' AND c.fsrs_state NOT GLOB '*"stability"*"stability"*' AND
        c.fsrs_state NOT GLOB '*"lapses"*"lapses"*' AND c.fsrs_state NOT GLOB '*"last_review"*"last_review"*' AND
        json_valid(c.fsrs_state)) AS plain,
      CASE WHEN json_valid(c.fsrs_state) THEN json_extract(c.fsrs_state, '$.state') END AS st,
      CASE WHEN json_valid(c.fsrs_state) THEN json_extract(c.fsrs_state, '$.stability') END AS sb,
      CASE WHEN json_valid(c.fsrs_state) THEN json_extract(c.fsrs_state, '$.lapses') END AS lp,
      CASE WHEN json_valid(c.fsrs_state) THEN json_extract(c.fsrs_state, '$.last_review') END AS lr,
      c.fsrs_state IS NOT NULL AND c.fsrs_state <> '' AS has_state,
      c.next_review_at IS NOT NULL AS has_due,
      CASE WHEN typeof(c.next_review_at) = 'text' AND
        c.next_review_at GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
        substr(c.next_review_at, 12, 2) < '24'
        THEN unixepoch(c.next_review_at) * 1000 + CAST(substr(c.next_review_at, 21, 3) AS INTEGER) END AS due_ms
    FROM cards c));

-- Fills the rows once, on a file from before they were kept; an empty table means no card was counted yet.
-- The check is a one-row gate joined before the view: a filter on the view itself would only apply after
-- SQLite had worked out every card's row, on every open.
INSERT OR IGNORE INTO card_review_facts SELECT facts.*
  FROM (SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM card_review_facts)) AS unfilled
  CROSS JOIN card_review_facts_source AS facts;

CREATE TRIGGER IF NOT EXISTS trg_card_review_facts_card_insert
AFTER INSERT ON cards
BEGIN DELETE FROM card_review_facts WHERE card_id = NEW.id; INSERT INTO card_review_facts
  SELECT * FROM card_review_facts_source WHERE card_id = NEW.id; END;

CREATE TRIGGER IF NOT EXISTS trg_card_review_facts_card_update
AFTER UPDATE OF id, deck_id, fsrs_state, next_review_at ON cards
BEGIN DELETE FROM card_review_facts WHERE card_id IN (OLD.id, NEW.id); INSERT INTO card_review_facts
  SELECT * FROM card_review_facts_source WHERE card_id = NEW.id; END;

CREATE TRIGGER IF NOT EXISTS trg_card_review_facts_card_delete
AFTER DELETE ON cards
BEGIN DELETE FROM card_review_facts WHERE card_id = OLD.id; END;

CREATE TRIGGER IF NOT EXISTS trg_card_review_facts_review_insert
AFTER INSERT ON reviews
BEGIN DELETE FROM card_review_facts WHERE card_id = NEW.card_id; INSERT INTO card_review_facts
  SELECT * FROM card_review_facts_source WHERE card_id = NEW.card_id; END;

-- A review deleted with its card finds the card gone already and leaves nothing to recompute.
CREATE TRIGGER IF NOT EXISTS trg_card_review_facts_review_delete
AFTER DELETE ON reviews
WHEN EXISTS (SELECT 1 FROM cards WHERE id = OLD.card_id)
BEGIN DELETE FROM card_review_facts WHERE card_id = OLD.card_id; INSERT INTO card_review_facts
  SELECT * FROM card_review_facts_source WHERE card_id = OLD.card_id; END;

CREATE TRIGGER IF NOT EXISTS trg_card_review_facts_review_update
AFTER UPDATE OF id, card_id, rating, reviewed_at ON reviews
BEGIN DELETE FROM card_review_facts WHERE card_id IN (OLD.card_id, NEW.card_id); INSERT INTO card_review_facts
  SELECT * FROM card_review_facts_source WHERE card_id IN (OLD.card_id, NEW.card_id); END;

-- Derived: the number of cards and of never rated cards per deck id the cards name (also for a deck row that
-- is missing), so that the overview need not count every card of the collection. Kept by the triggers
-- below, never part of a backup, rebuilt after a restore. A deck without cards has no row.
CREATE TABLE IF NOT EXISTS deck_card_counts (
  deck_id TEXT NOT NULL PRIMARY KEY,
  cards INTEGER NOT NULL,
  new_cards INTEGER NOT NULL
) WITHOUT ROWID;

-- Fills the rows once, on a file from before they were kept; an empty table with cards was never filled.
-- The check is a one-row gate joined before the cards: as a filter on them, SQLite grouped every card first.
INSERT OR IGNORE INTO deck_card_counts SELECT deck_id, COUNT(*), COUNT(*) - COUNT(next_review_at)
  FROM (SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM deck_card_counts)) AS unfilled CROSS JOIN cards GROUP BY deck_id;

CREATE TRIGGER IF NOT EXISTS trg_deck_card_counts_insert
AFTER INSERT ON cards
BEGIN INSERT INTO deck_card_counts (deck_id, cards, new_cards) VALUES (NEW.deck_id, 1, NEW.next_review_at IS NULL)
  ON CONFLICT (deck_id) DO UPDATE SET cards = cards + 1, new_cards = new_cards + excluded.new_cards; END;

CREATE TRIGGER IF NOT EXISTS trg_deck_card_counts_delete
AFTER DELETE ON cards
BEGIN UPDATE deck_card_counts SET cards = cards - 1, new_cards = new_cards - (OLD.next_review_at IS NULL)
  WHERE deck_id = OLD.deck_id; DELETE FROM deck_card_counts WHERE deck_id = OLD.deck_id AND cards <= 0; END;

-- A rating updates next_review_at of one card; only its first one changes the counts.
CREATE TRIGGER IF NOT EXISTS trg_deck_card_counts_update
AFTER UPDATE OF deck_id, next_review_at ON cards
WHEN OLD.deck_id IS NOT NEW.deck_id OR (OLD.next_review_at IS NULL) <> (NEW.next_review_at IS NULL)
BEGIN UPDATE deck_card_counts SET cards = cards - 1, new_cards = new_cards - (OLD.next_review_at IS NULL)
  WHERE deck_id = OLD.deck_id; DELETE FROM deck_card_counts WHERE deck_id = OLD.deck_id AND cards <= 0; INSERT
  INTO deck_card_counts (deck_id, cards, new_cards) VALUES (NEW.deck_id, 1, NEW.next_review_at IS NULL)
  ON CONFLICT (deck_id) DO UPDATE SET cards = cards + 1, new_cards = new_cards + excluded.new_cards; END;

-- Derived: the number of reviews per stored rating, so that the review totals need not count every review.
-- The key keeps the rating as stored, so comparing it gives what comparing the reviews' column gives. Kept
-- by the triggers below; never part of a backup, rebuilt after a restore.
CREATE TABLE IF NOT EXISTS review_rating_counts (
  rating NOT NULL PRIMARY KEY,
  reviews INTEGER NOT NULL
) WITHOUT ROWID;

-- Fills the rows once, on a file from before they were kept; an empty table with reviews was never filled.
-- Gated as the card counts are: as a filter, it let SQLite count every review on every open.
INSERT OR IGNORE INTO review_rating_counts SELECT rating, COUNT(*)
  FROM (SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM review_rating_counts)) AS unfilled CROSS JOIN reviews GROUP BY rating;

CREATE TRIGGER IF NOT EXISTS trg_review_rating_counts_insert
AFTER INSERT ON reviews
BEGIN INSERT INTO review_rating_counts (rating, reviews) VALUES (NEW.rating, 1)
  ON CONFLICT (rating) DO UPDATE SET reviews = reviews + 1; END;

CREATE TRIGGER IF NOT EXISTS trg_review_rating_counts_delete
AFTER DELETE ON reviews
BEGIN UPDATE review_rating_counts SET reviews = reviews - 1 WHERE rating = OLD.rating; DELETE FROM review_rating_counts
  WHERE rating = OLD.rating AND reviews <= 0; END;

CREATE TRIGGER IF NOT EXISTS trg_review_rating_counts_update
AFTER UPDATE OF rating ON reviews
WHEN OLD.rating IS NOT NEW.rating
BEGIN UPDATE review_rating_counts SET reviews = reviews - 1 WHERE rating = OLD.rating; DELETE FROM review_rating_counts
  WHERE rating = OLD.rating AND reviews <= 0; INSERT INTO review_rating_counts (rating, reviews) VALUES (NEW.rating, 1)
  ON CONFLICT (rating) DO UPDATE SET reviews = reviews + 1; END;

-- Derived: the ranged reviews and the successful ones among them per quarter of an hour (slot = milliseconds
-- since the epoch divided by 900,000), so that counting a day's reviews reads at most 96 rows whatever the
-- collection. Every local day begins on a quarter of an hour in the zones of today; the reads count any other
-- part of a day from the reviews. Kept by the triggers below, never part of a backup, rebuilt after a restore.
CREATE TABLE IF NOT EXISTS review_slots (
  slot INTEGER PRIMARY KEY,
  reviews INTEGER NOT NULL,
  successful INTEGER NOT NULL
);

-- Fills the rows once, on a file from before they were kept; an empty table with ranged reviews was never filled.
INSERT OR IGNORE INTO review_slots (slot, reviews, successful) SELECT (unixepoch(reviewed_at) * 1000 +
  CAST(substr(reviewed_at, 21, 3) AS INTEGER)) / 900000, COUNT(*), SUM(rating >= 3) FROM (SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM review_slots)) AS
  unfilled CROSS JOIN reviews WHERE (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at <
  '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) GROUP BY 1;

CREATE TRIGGER IF NOT EXISTS trg_review_slots_insert
AFTER INSERT ON reviews
BEGIN INSERT INTO review_slots (slot, reviews, successful) SELECT (unixepoch(NEW.reviewed_at) * 1000 +
  CAST(substr(NEW.reviewed_at, 21, 3) AS INTEGER)) / 900000, 1, NEW.rating >= 3 WHERE (NEW.reviewed_at >=
  '1970-01-02T00:00:00.000Z' AND NEW.reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(NEW.reviewed_at) = 'text'
  AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(NEW.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(NEW.reviewed_at, 12, 2) < '24' AND
  (substr(NEW.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(NEW.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(NEW.reviewed_at, 6, 2) <> '02') OR (substr(NEW.reviewed_at, 9, 2) = '31' AND substr(NEW.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(NEW.reviewed_at) = 'text' AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(NEW.reviewed_at, 12, 2)
  < '24' AND CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(NEW.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ON CONFLICT (slot) DO UPDATE
  SET reviews = reviews + 1, successful = successful + excluded.successful; END;

CREATE TRIGGER IF NOT EXISTS trg_review_slots_delete
AFTER DELETE ON reviews
BEGIN UPDATE review_slots SET reviews = reviews - 1, successful = successful - (OLD.rating >= 3) WHERE slot =
  (unixepoch(OLD.reviewed_at) * 1000 + CAST(substr(OLD.reviewed_at, 21, 3) AS INTEGER)) / 900000 AND
  (OLD.reviewed_at >= '1970-01-02T00:00:00.000Z' AND OLD.reviewed_at < '2037-12-30T00:00:00.000Z' AND
  ((typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(OLD.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(OLD.reviewed_at, 12, 2) < '24' AND
  (substr(OLD.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(OLD.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(OLD.reviewed_at, 6, 2) <> '02') OR (substr(OLD.reviewed_at, 9, 2) = '31' AND substr(OLD.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(OLD.reviewed_at, 12, 2)
  < '24' AND CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(OLD.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))); DELETE FROM review_slots
  WHERE slot = (unixepoch(OLD.reviewed_at) * 1000 + CAST(substr(OLD.reviewed_at, 21, 3) AS INTEGER)) / 900000 AND
  reviews <= 0; END;

CREATE TRIGGER IF NOT EXISTS trg_review_slots_update
AFTER UPDATE OF reviewed_at, rating ON reviews
BEGIN UPDATE review_slots SET reviews = reviews - 1, successful = successful - (OLD.rating >= 3) WHERE slot =
  (unixepoch(OLD.reviewed_at) * 1000 + CAST(substr(OLD.reviewed_at, 21, 3) AS INTEGER)) / 900000 AND
  (OLD.reviewed_at >= '1970-01-02T00:00:00.000Z' AND OLD.reviewed_at < '2037-12-30T00:00:00.000Z' AND
  ((typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(OLD.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(OLD.reviewed_at, 12, 2) < '24' AND
  (substr(OLD.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(OLD.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(OLD.reviewed_at, 6, 2) <> '02') OR (substr(OLD.reviewed_at, 9, 2) = '31' AND substr(OLD.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(OLD.reviewed_at, 12, 2)
  < '24' AND CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(OLD.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))); DELETE FROM review_slots
  WHERE slot = (unixepoch(OLD.reviewed_at) * 1000 + CAST(substr(OLD.reviewed_at, 21, 3) AS INTEGER)) / 900000 AND
  reviews <= 0; INSERT INTO review_slots (slot, reviews, successful) SELECT (unixepoch(NEW.reviewed_at) * 1000 +
  CAST(substr(NEW.reviewed_at, 21, 3) AS INTEGER)) / 900000, 1, NEW.rating >= 3 WHERE (NEW.reviewed_at >=
  '1970-01-02T00:00:00.000Z' AND NEW.reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(NEW.reviewed_at) = 'text'
  AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(NEW.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(NEW.reviewed_at, 12, 2) < '24' AND
  (substr(NEW.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(NEW.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(NEW.reviewed_at, 6, 2) <> '02') OR (substr(NEW.reviewed_at, 9, 2) = '31' AND substr(NEW.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(NEW.reviewed_at) = 'text' AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(NEW.reviewed_at, 12, 2)
  < '24' AND CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(NEW.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ON CONFLICT (slot) DO UPDATE
  SET reviews = reviews + 1, successful = successful + excluded.successful; END;

-- Derived: the ranged reviews (those the page dates by its own day ranges) as spans in which consecutive
-- reviews lie less than 20 hours apart, so that the current streak is a walk over a few spans instead of
-- a probe per day: a local day of at least 20 hours between a span's first and last review holds one of its
-- reviews. Kept by the triggers below, never part of a backup, rebuilt after a restore.
CREATE TABLE IF NOT EXISTS review_spans (
  first_at TEXT NOT NULL PRIMARY KEY,
  last_at TEXT NOT NULL
) WITHOUT ROWID;

-- Fills the rows once, on a file from before they were kept, from the reviews per quarter hour (filled before):
-- two reviews in quarter hours 81 or more apart lie 20 hours or more apart, in quarter hours 78 or fewer apart
-- less; the others are looked up. An empty table with kept counts was never filled. The one-row gate comes
-- first, so that a filled file does not read the counts here.
INSERT OR IGNORE INTO review_spans (first_at, last_at) SELECT (SELECT reviewed_at FROM reviews WHERE reviewed_at
  >= strftime('%Y-%m-%dT%H:%M:%fZ', (opening) * 900000 / 1000.0, 'unixepoch') AND (reviewed_at >=
  '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND
  reviewed_at GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1), (SELECT
  reviewed_at FROM reviews WHERE reviewed_at < strftime('%Y-%m-%dT%H:%M:%fZ', (closing) * 900000 / 1000.0,
  'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND
  ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1) FROM (SELECT 1
  WHERE NOT EXISTS (SELECT 1 FROM review_spans)) AS unfilled CROSS JOIN (SELECT slot AS opening, COALESCE(LEAD(slot)
  OVER (ORDER BY slot), (SELECT MAX(slot) FROM review_slots) + 1) AS closing FROM (SELECT slot, LAG(slot) OVER
  (ORDER BY slot) AS previous FROM review_slots) AS kept WHERE previous IS NULL OR slot - previous > 80 OR (slot -
  previous >= 79 AND (unixepoch((SELECT reviewed_at FROM reviews WHERE reviewed_at >= strftime('%Y-%m-%dT%H:%M:%fZ',
  (slot) * 900000 / 1000.0, 'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at <
  '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1)) * 1000 +
  CAST(substr((SELECT reviewed_at FROM reviews WHERE reviewed_at >= strftime('%Y-%m-%dT%H:%M:%fZ', (slot) * 900000 /
  1000.0, 'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z'
  AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1), 21, 3) AS
  INTEGER)) - (unixepoch((SELECT reviewed_at FROM reviews WHERE reviewed_at < strftime('%Y-%m-%dT%H:%M:%fZ',
  (previous + 1) * 900000 / 1000.0, 'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at <
  '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1)) * 1000 +
  CAST(substr((SELECT reviewed_at FROM reviews WHERE reviewed_at < strftime('%Y-%m-%dT%H:%M:%fZ', (previous + 1) *
  900000 / 1000.0, 'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at <
  '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1), 21, 3) AS
  INTEGER)) >= 72000000)) AS spans;

-- Where the review triggers hand over a ranged moment that came or went; nothing is stored.
CREATE VIEW IF NOT EXISTS review_span_changes AS SELECT NULL AS added_at, NULL AS removed_at;

-- A span around a removed moment, with the ranged reviews left next to it on either side within the span.
CREATE VIEW IF NOT EXISTS review_span_splits AS SELECT NULL AS first_at, NULL AS last_at, NULL AS before_at, NULL AS after_at;

-- A moment outside every span joins the spans less than 20 hours before and after it.
CREATE TRIGGER IF NOT EXISTS trg_review_spans_add
INSTEAD OF INSERT ON review_span_changes WHEN NEW.added_at IS NOT NULL
BEGIN INSERT OR REPLACE INTO review_spans (first_at, last_at) SELECT CASE WHEN p.last_at IS NOT NULL AND
  (unixepoch(NEW.added_at) * 1000 + CAST(substr(NEW.added_at, 21, 3) AS INTEGER)) - (unixepoch(p.last_at) * 1000 +
  CAST(substr(p.last_at, 21, 3) AS INTEGER)) < 72000000 THEN p.first_at ELSE NEW.added_at END, CASE WHEN n.first_at
  IS NOT NULL AND (unixepoch(n.first_at) * 1000 + CAST(substr(n.first_at, 21, 3) AS INTEGER)) -
  (unixepoch(NEW.added_at) * 1000 + CAST(substr(NEW.added_at, 21, 3) AS INTEGER)) < 72000000 THEN n.last_at ELSE
  NEW.added_at END FROM (SELECT 1) AS one LEFT JOIN (SELECT first_at, last_at FROM review_spans WHERE first_at <=
  NEW.added_at ORDER BY first_at DESC LIMIT 1) AS p ON 1 LEFT JOIN (SELECT first_at, last_at FROM review_spans WHERE
  first_at > NEW.added_at ORDER BY first_at ASC LIMIT 1) AS n ON 1 WHERE p.last_at IS NULL OR p.last_at <
  NEW.added_at; DELETE FROM review_spans WHERE first_at > NEW.added_at AND first_at <= (SELECT last_at FROM
  review_spans WHERE first_at <= NEW.added_at ORDER BY first_at DESC LIMIT 1); END;

CREATE TRIGGER IF NOT EXISTS trg_review_spans_remove
INSTEAD OF INSERT ON review_span_changes WHEN NEW.removed_at IS NOT NULL
BEGIN INSERT INTO review_span_splits (first_at, last_at, before_at, after_at) SELECT s.first_at, s.last_at,
  (SELECT reviewed_at FROM reviews WHERE reviewed_at <= NEW.removed_at AND reviewed_at >= s.first_at AND
  (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at)
  = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1), (SELECT
  reviewed_at FROM reviews WHERE reviewed_at >= NEW.removed_at AND reviewed_at <= s.last_at AND (reviewed_at >=
  '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND
  reviewed_at GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND (substr(reviewed_at, 9,
  2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND substr(reviewed_at, 6, 2) <> '02') OR
  (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, 2) IN ('01', '03', '05', '07', '08', '10', '12'))))
  OR (typeof(reviewed_at) = 'text' AND reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(reviewed_at, 12, 2) <
  '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100
  <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1) FROM (SELECT
  first_at, last_at FROM review_spans WHERE first_at <= NEW.removed_at ORDER BY first_at DESC LIMIT 1) AS s WHERE
  s.last_at >= NEW.removed_at; END;

-- The reviews after the removed moment become a span of their own when they lie 20 hours or more after those
-- before it, or when none is left before it.
CREATE TRIGGER IF NOT EXISTS trg_review_spans_split
INSTEAD OF INSERT ON review_span_splits
BEGIN INSERT OR REPLACE INTO review_spans (first_at, last_at) SELECT NEW.after_at, NEW.last_at WHERE (NEW.after_at
  IS NOT NULL AND (NEW.before_at IS NULL OR (unixepoch(NEW.after_at) * 1000 + CAST(substr(NEW.after_at, 21, 3) AS
  INTEGER)) - (unixepoch(NEW.before_at) * 1000 + CAST(substr(NEW.before_at, 21, 3) AS INTEGER)) >= 72000000)); UPDATE
  review_spans SET last_at = CASE WHEN NEW.after_at IS NULL OR (NEW.after_at IS NOT NULL AND (NEW.before_at IS NULL
  OR (unixepoch(NEW.after_at) * 1000 + CAST(substr(NEW.after_at, 21, 3) AS INTEGER)) - (unixepoch(NEW.before_at) *
  1000 + CAST(substr(NEW.before_at, 21, 3) AS INTEGER)) >= 72000000)) THEN NEW.before_at ELSE NEW.last_at END WHERE
  first_at = NEW.first_at AND NEW.before_at IS NOT NULL; DELETE FROM review_spans WHERE first_at = NEW.first_at AND
  NEW.before_at IS NULL; END;

CREATE TRIGGER IF NOT EXISTS trg_review_spans_insert
AFTER INSERT ON reviews WHEN (NEW.reviewed_at >= '1970-01-02T00:00:00.000Z' AND NEW.reviewed_at < '2037-12-30T00:00:00.000Z' AND
  ((typeof(NEW.reviewed_at) = 'text' AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(NEW.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(NEW.reviewed_at, 12, 2) < '24' AND
  (substr(NEW.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(NEW.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(NEW.reviewed_at, 6, 2) <> '02') OR (substr(NEW.reviewed_at, 9, 2) = '31' AND substr(NEW.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(NEW.reviewed_at) = 'text' AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(NEW.reviewed_at, 12, 2)
  < '24' AND CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(NEW.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 400 = 0))))
BEGIN INSERT INTO review_span_changes (added_at) VALUES (NEW.reviewed_at); END;

CREATE TRIGGER IF NOT EXISTS trg_review_spans_delete
AFTER DELETE ON reviews WHEN (OLD.reviewed_at >= '1970-01-02T00:00:00.000Z' AND OLD.reviewed_at < '2037-12-30T00:00:00.000Z' AND
  ((typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(OLD.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(OLD.reviewed_at, 12, 2) < '24' AND
  (substr(OLD.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(OLD.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(OLD.reviewed_at, 6, 2) <> '02') OR (substr(OLD.reviewed_at, 9, 2) = '31' AND substr(OLD.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(OLD.reviewed_at, 12, 2)
  < '24' AND CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(OLD.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 400 = 0))))
BEGIN INSERT INTO review_span_changes (removed_at) VALUES (OLD.reviewed_at); END;

CREATE TRIGGER IF NOT EXISTS trg_review_spans_update
AFTER UPDATE OF reviewed_at ON reviews WHEN OLD.reviewed_at IS NOT NEW.reviewed_at
BEGIN INSERT INTO review_span_changes (removed_at) SELECT OLD.reviewed_at WHERE (OLD.reviewed_at >=
  '1970-01-02T00:00:00.000Z' AND OLD.reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(OLD.reviewed_at) = 'text'
  AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(OLD.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(OLD.reviewed_at, 12, 2) < '24' AND
  (substr(OLD.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(OLD.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(OLD.reviewed_at, 6, 2) <> '02') OR (substr(OLD.reviewed_at, 9, 2) = '31' AND substr(OLD.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(OLD.reviewed_at) = 'text' AND OLD.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(OLD.reviewed_at, 12, 2)
  < '24' AND CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(OLD.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(OLD.reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))); INSERT INTO
  review_span_changes (added_at) SELECT NEW.reviewed_at WHERE (NEW.reviewed_at >= '1970-01-02T00:00:00.000Z' AND
  NEW.reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(NEW.reviewed_at) = 'text' AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND
  substr(NEW.reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(NEW.reviewed_at, 12, 2) < '24' AND
  (substr(NEW.reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(NEW.reviewed_at, 9, 2) IN ('29', '30') AND
  substr(NEW.reviewed_at, 6, 2) <> '02') OR (substr(NEW.reviewed_at, 9, 2) = '31' AND substr(NEW.reviewed_at, 6, 2)
  IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(NEW.reviewed_at) = 'text' AND NEW.reviewed_at GLOB
  '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND substr(NEW.reviewed_at, 12, 2)
  < '24' AND CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(NEW.reviewed_at, 1, 4) AS
  INTEGER) % 100 <> 0 OR CAST(substr(NEW.reviewed_at, 1, 4) AS INTEGER) % 400 = 0)))); END;
