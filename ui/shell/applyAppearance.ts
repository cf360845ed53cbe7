import type { AppSettings } from '../data/settings';
import { logLabel, window as hostWindow } from '../platform';

export function applyAppearance(settings: Pick<AppSettings, 'theme' | 'language'>): void {
  const root = document.documentElement;
  const theme = settings.theme === 'dark' ? 'dark' : 'light';
  root.classList.toggle('dark', theme === 'dark');
  root.style.colorScheme = theme;
  root.lang = settings.language;
  // Native popups keep the toolkit's theme; without it they stay light in the dark theme.
  hostWindow.setTheme(theme).catch((error: unknown) => {
    console.warn(logLabel('The window theme could not be set:'), error);
  });
}
