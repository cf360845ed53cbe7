export function SettingsPage() {
  return <section data-section="settings" />;
}
