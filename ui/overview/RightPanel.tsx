import { NextDueList } from './rightPanel/NextDueList';
import { StudyCalendar } from './rightPanel/StudyCalendar';
import { WeeklyProgressChart } from './rightPanel/WeeklyProgressChart';

export interface RightPanelProps {
  onOpenLearn: () => void;
}

// The frame keeps the panel mounted also while it is hidden, so each part keeps loading on its own triggers.
export function RightPanel({ onOpenLearn }: RightPanelProps) {
  return (
    <div className="flex min-h-full flex-col gap-5 p-5" data-page="right-panel">
      <WeeklyProgressChart />
      <NextDueList onOpenLearn={onOpenLearn} />
      <StudyCalendar />
    </div>
  );
}
