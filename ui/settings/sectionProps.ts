import type { AppSettings } from '../data/settings';

export interface SettingsSectionProps {
  settings: AppSettings;
  updateSettings: (next: AppSettings) => Promise<AppSettings>;
}

// A failed save is already shown by the page's error box; the section only must not leave it unhandled.
export function ignoreFailure(save: Promise<unknown>): void {
  save.catch(() => undefined);
}
