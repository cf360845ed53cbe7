import { BookOpen, ChartColumn, House, Library, Settings, type LucideIcon } from 'lucide-react';
import type { TranslationKey } from '../i18n';
import type { AppSection } from './appSection';

export interface NavigationItem {
  id: AppSection;
  label: TranslationKey;
  icon: LucideIcon;
}

export const NAVIGATION_ITEMS: readonly NavigationItem[] = [
  { id: 'overview', label: 'navigation.overview', icon: House },
  { id: 'learn', label: 'navigation.learn', icon: BookOpen },
  { id: 'decks', label: 'navigation.decks', icon: Library },
  { id: 'statistics', label: 'navigation.statistics', icon: ChartColumn },
  { id: 'settings', label: 'navigation.settings', icon: Settings },
];
