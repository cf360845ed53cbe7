interface OverviewPageProps {
  onOpenLearn: () => void;
  onOpenDecks: () => void;
}

export function OverviewPage(_props: OverviewPageProps) {
  return <section data-section="overview" />;
}
