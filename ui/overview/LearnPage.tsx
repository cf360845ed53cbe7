export function LearnPage() {
  return <section data-section="learn" />;
}
