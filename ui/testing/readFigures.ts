import type { FsrsInsights } from '../statistics/statisticsTypes';
import type { OverviewData } from '../overview/overviewTypes';
import type { ProgressDay } from '../overview/rightPanel/loadWeeklyProgress';

// The weekday labels are left out: the references hold only the plain statements' figures, and the labels have tests of their own.
export const overviewFigures = (overview: OverviewData) => ({
  ...overview,
  activity: overview.activity.map(({ key, reviews }) => ({ key, reviews })),
});
export const progressFigures = (week: ProgressDay[]) => week.map(({ key, accuracy, reviews }) => ({ key, accuracy, reviews }));
export const insightFigures = (insights: FsrsInsights) => ({
  ...insights,
  forecast: insights.forecast.map(({ key, count }) => ({ key, count })),
});
