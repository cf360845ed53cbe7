interface RightPanelProps {
  onOpenLearn: () => void;
}

export function RightPanel(_props: RightPanelProps) {
  return <div data-section="right-panel" />;
}
