import type { AppSettings } from '../data/settings';

export function applyAppearance(settings: Pick<AppSettings, 'theme' | 'language'>): void {
  const root = document.documentElement;
  root.classList.toggle('dark', settings.theme === 'dark');
  root.style.colorScheme = settings.theme === 'dark' ? 'dark' : 'light';
  root.lang = settings.language;
}
