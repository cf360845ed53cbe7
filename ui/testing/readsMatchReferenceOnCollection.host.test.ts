// The page's reads against the plain reference statements on a whole collection, such as the benchmarks'
// long-time learner's (bench/collection/make-mixed-collection.mjs). Runs only when TZ_REFERENCE_COLLECTION
// names a database file, which is copied and never changed:
//
//   TZ_REFERENCE_COLLECTION=<file.db> npx vitest run ui/testing/readsMatchReferenceOnCollection.host.test.ts
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { getDatabase } from '../data/database';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../data/testing/testHost';
import { loadFsrsInsights } from '../statistics/loadFsrsInsights';
import { loadStatisticsOverview } from '../statistics/loadStatisticsOverview';
import { loadOverview } from '../overview/loadOverview';
import { loadCalendarMonth } from '../overview/rightPanel/loadCalendarMonth';
import { listNextDueCards } from '../overview/rightPanel/listNextDueCards';
import { loadWeeklyProgress } from '../overview/rightPanel/loadWeeklyProgress';
import { insightFigures, overviewFigures, progressFigures } from './readFigures';
import { referenceLoadCalendarMonth } from './reference/referenceCalendarMonth';
import { referenceLoadFsrsInsights } from './reference/referenceFsrsInsights';
import { referenceListNextDueCards } from './reference/referenceNextDueCards';
import { referenceLoadOverview } from './reference/referenceOverview';
import { referenceLoadStatisticsOverview } from './reference/referenceStatisticsOverview';
import { referenceLoadWeeklyProgress } from './reference/referenceWeeklyProgress';

const executable = findTestHost();
const collection = process.env.TZ_REFERENCE_COLLECTION;

// The reference statements walk every card and review: minutes at 200,000 cards.
const LONG = 900_000;

describe.skipIf(executable === null || collection === undefined)(
  'the page reads give what the reference statements give on the collection',
  { timeout: LONG },
  () => {
    const host = useTestHostLifecycle(executable!, { timeZone: 'Europe/Berlin' });

    beforeAll(async () => {
      clearPageData(host());
      mkdirSync(host().configDir, { recursive: true });
      copyFileSync(collection!, join(host().configDir, 'tavori-learn.db'));
      // The first open builds what a file from before lacks.
      await getDatabase();
    }, LONG);

    it.each([0, 200].map((daysAgo) => [daysAgo, new Date(Date.now() - daysAgo * 86_400_000)] as const))(
      'overview, right panel and statistics %i days ago',
      async (_, now) => {
        expect(await listNextDueCards(30, now)).toEqual(await referenceListNextDueCards(30, now));
        expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
        expect(progressFigures(await loadWeeklyProgress('de-DE', now))).toEqual(await referenceLoadWeeklyProgress(now));
        expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
        expect(insightFigures(await loadFsrsInsights('de-DE', 'Heute', now))).toEqual(await referenceLoadFsrsInsights(now));
        const [year, month] = [now.getFullYear(), now.getMonth()];
        expect(await loadCalendarMonth(year, month, now)).toEqual(await referenceLoadCalendarMonth(year, month, now));
      },
      LONG,
    );
  },
);
