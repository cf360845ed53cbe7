import type { ProgressDay } from './loadWeeklyProgress';

// Drawing units of the chart's view box "0 0 250 90".
export const CHART_BOTTOM = 90;
export const GRID_LINES = [10, 27.5, 45, 62.5, 80] as const;

export interface ChartPoint {
  x: number;
  y: number;
}

// Days without reviews leave a gap in the points, not a zero.
export function progressPoints(days: readonly ProgressDay[]): ChartPoint[] {
  return days.flatMap((day, index) =>
    day.accuracy === null ? [] : [{ x: 10 + (index * 230) / 6, y: 80 - (day.accuracy / 100) * 70 }],
  );
}

// A smooth line: each segment is a cubic curve whose control points sit halfway between its ends.
export function progressLinePath(points: readonly ChartPoint[]): string {
  if (points.length === 0) return '';
  const [first, ...rest] = points;
  let path = `M ${first.x} ${first.y}`;
  let previous = first;
  for (const point of rest) {
    const middle = (previous.x + point.x) / 2;
    path += ` C ${middle} ${previous.y}, ${middle} ${point.y}, ${point.x} ${point.y}`;
    previous = point;
  }
  return path;
}

export function progressAreaPath(points: readonly ChartPoint[]): string | null {
  if (points.length < 2) return null;
  const first = points[0];
  const last = points[points.length - 1];
  return `${progressLinePath(points)} L ${last.x} ${CHART_BOTTOM} L ${first.x} ${CHART_BOTTOM} Z`;
}

export function latestAccuracy(days: readonly ProgressDay[]): number | null {
  for (let index = days.length - 1; index >= 0; index -= 1) {
    const accuracy = days[index].accuracy;
    if (accuracy !== null) return accuracy;
  }
  return null;
}
