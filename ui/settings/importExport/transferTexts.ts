import type { TranslationKey, TranslationParams } from '../../i18n';
import { MAX_CARD_TEXT_MEBIBYTES } from '../../data/valueLength';
import { isImportExportError, type ImportExportErrorCode, type ImportIssue } from '../../portability';

type Translate = (key: TranslationKey, params?: TranslationParams) => string;

const ERROR_TEXT_KEYS: Record<ImportExportErrorCode, TranslationKey> = {
  'csv-unclosed-quote': 'importExport.errors.unclosedQuote',
  'empty-file': 'importExport.errors.emptyFile',
  'missing-columns': 'importExport.errors.missingColumns',
  'invalid-rows': 'importExport.errors.invalidRows',
  'no-importable-cards': 'importExport.errors.noImportableCards',
  'no-export-cards': 'importExport.errors.noExportCards',
};

/** The code's own text for an ImportExportError, the action's fallback for anything else. */
export function transferErrorText(t: Translate, error: unknown, fallback: TranslationKey): string {
  return t(isImportExportError(error) ? ERROR_TEXT_KEYS[error.code] : fallback);
}

export function issueText(t: Translate, issue: ImportIssue): string {
  switch (issue.code) {
    case 'missing-deck':
      return t('importExport.issue.missingDeck');
    case 'missing-front':
      return t('importExport.issue.missingFront');
    case 'missing-back':
      return t('importExport.issue.missingBack');
    case 'text-too-long':
      return t('importExport.issue.textTooLong', { mebibytes: MAX_CARD_TEXT_MEBIBYTES });
    default:
      return t('importExport.issue.unsupportedType', { type: issue.value ?? '' });
  }
}

export function importSuccessText(t: Translate, importedCards: number, createdDecks: number): string {
  const cards =
    importedCards === 1 ? t('importExport.success.cardOne') : t('importExport.success.cardMany', { count: importedCards });
  const decks =
    createdDecks === 1 ? t('importExport.success.deckOne') : t('importExport.success.deckMany', { count: createdDecks });
  return `${cards} · ${decks}`;
}
