// The two flat dictionaries, merged from one block per area of the interface.
import type { SupportedLanguage } from './languages';
import * as cardEditor from './texts/cardEditor';
import * as cardTypes from './texts/cardTypes';
import * as common from './texts/common';
import * as dashboard from './texts/dashboard';
import * as decks from './texts/decks';
import * as imageValidation from './texts/imageValidation';
import * as importExport from './texts/importExport';
import * as learning from './texts/learning';
import * as markdown from './texts/markdown';
import * as navigation from './texts/navigation';
import * as onboarding from './texts/onboarding';
import * as reviewSession from './texts/reviewSession';
import * as rightPanel from './texts/rightPanel';
import * as settings from './texts/settings';
import * as sidebar from './texts/sidebar';
import * as statistics from './texts/statistics';
import * as subjectAreas from './texts/subjectAreas';

export const de = {
  ...onboarding.de,
  ...navigation.de,
  ...sidebar.de,
  ...common.de,
  ...imageValidation.de,
  ...decks.de,
  ...subjectAreas.de,
  ...cardEditor.de,
  ...cardTypes.de,
  ...markdown.de,
  ...reviewSession.de,
  ...dashboard.de,
  ...rightPanel.de,
  ...learning.de,
  ...statistics.de,
  ...settings.de,
  ...importExport.de,
} as const;

export type TranslationKey = keyof typeof de;

export type Dictionary = { readonly [Key in TranslationKey]: string };

export const en: Dictionary = {
  ...onboarding.en,
  ...navigation.en,
  ...sidebar.en,
  ...common.en,
  ...imageValidation.en,
  ...decks.en,
  ...subjectAreas.en,
  ...cardEditor.en,
  ...cardTypes.en,
  ...markdown.en,
  ...reviewSession.en,
  ...dashboard.en,
  ...rightPanel.en,
  ...learning.en,
  ...statistics.en,
  ...settings.en,
  ...importExport.en,
};

export const DICTIONARIES: { readonly [Language in SupportedLanguage]: Dictionary } = { de, en };
