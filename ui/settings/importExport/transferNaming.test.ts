import { describe, expect, it } from 'vitest';
import { translate, type TranslationKey, type TranslationParams } from '../../i18n';
import { ImportExportError } from '../../portability';
import { backupFileName, reportsFailedFileRollback } from './backupTransfer';
import { importSuccessText, issueText, transferErrorText } from './transferTexts';

const german = (key: TranslationKey, params?: TranslationParams) => translate('de', key, params);
const december14 = new Date('2026-12-14T23:30:00.000Z');

describe('backup file names', () => {
  it.each([
    [{ kind: 'all' } as const, 'tavori-learn-all-decks-2026-12-14.tavori'],
    [{ kind: 'deck', deckId: 'd', deckName: 'Spanisch' } as const, 'tavori-learn-Spanisch-2026-12-14.tavori'],
    [
      { kind: 'deck', deckId: 'd', deckName: ' Bio/Chemie: Teil 1. ' } as const,
      'tavori-learn-Bio-Chemie-Teil-1-2026-12-14.tavori',
    ],
  ])('%j gives %s', (scope, expected) => {
    expect(backupFileName({ format: 'backup', scope }, december14)).toBe(expected);
  });
});

describe('dialog texts', () => {
  it('joins the card and deck counts of an import', () => {
    expect(importSuccessText(german, 1, 1)).toBe('1 Karte importiert · 1 neues Deck');
    expect(importSuccessText(german, 12, 0)).toBe('12 Karten importiert · 0 neue Decks');
  });

  it('shows the code text of an import error and the fallback for anything else', () => {
    expect(transferErrorText(german, new ImportExportError('no-export-cards'), 'importExport.errors.exportFailed')).toBe(
      'Es sind noch keine Karten zum Exportieren vorhanden.',
    );
    expect(transferErrorText(german, 'Datenbank gesperrt', 'importExport.errors.exportFailed')).toBe(
      'Der Export ist fehlgeschlagen.',
    );
  });

  it('names the unsupported type, or leaves it empty', () => {
    expect(issueText(german, { row: 4, code: 'unsupported-card-type', value: 'cloze' })).toBe(
      'Kartentyp „cloze“ wird noch nicht unterstützt.',
    );
    expect(issueText(german, { row: 2, code: 'missing-back' })).toBe('Antwort fehlt.');
  });

  it('recognises a restore whose file rollback failed too', () => {
    expect(
      reportsFailedFileRollback(
        'Restore-Dateien konnten nicht aktiviert werden: x. Dateisystem-Rollback ist ebenfalls fehlgeschlagen: y',
      ),
    ).toBe(true);
    expect(reportsFailedFileRollback('Restore-Dateien konnten nicht aktiviert werden: x')).toBe(false);
    expect(reportsFailedFileRollback(new Error('. Dateisystem-Rollback ist ebenfalls fehlgeschlagen: '))).toBe(false);
  });
});
