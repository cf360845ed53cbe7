import { describe, expect, it } from 'vitest';
import { connectionStringFor } from './dataLocations';
import { decideDataRoot, MISSING_ROOT_WARNING, UNREACHABLE_ROOT_WARNING } from './dataRootDecision';
import { savedDataRootFrom } from './storageBootstrap';

describe('savedDataRootFrom', () => {
  it.each([
    [undefined, null],
    [null, null],
    ['', null],
    ['   ', null],
    ['\t\n', null],
    [42, null],
    [{ path: '/data' }, null],
    ['/data/tavori', '/data/tavori'],
    ['  /data/tavori ', '  /data/tavori '],
  ])('reads %j as %j', (value, expected) => {
    expect(savedDataRootFrom(value)).toBe(expected);
  });
});

describe('decideDataRoot', () => {
  it('uses the root whose database file exists', () => {
    expect(decideDataRoot({ kind: 'present' })).toEqual({ storage: 'custom' });
  });

  it('forgets a root whose database file is gone', () => {
    expect(decideDataRoot({ kind: 'absent' })).toEqual({
      storage: 'default',
      forgetSavedRoot: true,
      warning: MISSING_ROOT_WARNING,
    });
  });

  it('keeps a root that could not be checked and uses default storage for this run', () => {
    const error = 'forbidden path: /media/usb/tavori/tavori-learn.db';
    expect(decideDataRoot({ kind: 'failed', error })).toEqual({
      storage: 'default',
      forgetSavedRoot: false,
      warning: UNREACHABLE_ROOT_WARNING,
      error,
    });
  });
});

describe('connectionStringFor', () => {
  it.each([
    ['default', '/home/anna/.config/app.tavori.zirer/tavori-learn.db', false, 'sqlite:tavori-learn.db'],
    ['default', 'C:\\Users\\anna\\AppData\\tavori-learn.db', true, 'sqlite:tavori-learn.db'],
    ['custom', 'D:\\Lernen\\Karten\\tavori-learn.db', true, 'sqlite:D:/Lernen/Karten/tavori-learn.db'],
    ['custom', '/data/back\\slash/tavori-learn.db', false, 'sqlite:/data/back\\slash/tavori-learn.db'],
    ['custom', ' /data/tavori /tavori-learn.db', false, 'sqlite: /data/tavori /tavori-learn.db'],
  ] as const)('%s mode on %s (Windows %s) gives %s', (mode, databasePath, windows, expected) => {
    expect(connectionStringFor({ mode, databasePath }, windows)).toBe(expected);
  });
});
