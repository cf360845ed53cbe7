interface StatisticsPageProps {
  onOpenLearn: () => void;
}

export function StatisticsPage(_props: StatisticsPageProps) {
  return <section data-section="statistics" />;
}
