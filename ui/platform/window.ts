import { invoke } from './invoke';

export type WindowTheme = 'dark' | 'light';

// The toolkit's theme, which native popups (the lists of select elements) are drawn in.
export async function setTheme(theme: WindowTheme): Promise<void> {
  await invoke('plugin:window|set_theme', { theme });
}
