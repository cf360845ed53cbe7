import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { I18nProvider, useI18n } from './I18nProvider';

function Probe() {
  const { language, locale, t } = useI18n();
  return <p>{[language, locale, t('dashboard.today.goalPercent', { count: 40 })].join('|')}</p>;
}

describe('I18nProvider', () => {
  it.each([
    ['de', 'de|de-DE|40 % vom Tagesziel'],
    ['en', 'en|en-US|40% of daily goal'],
    ['fr', 'de|de-DE|40 % vom Tagesziel'],
    ['', 'de|de-DE|40 % vom Tagesziel'],
  ])('provides %j as %s', (language, expected) => {
    const html = renderToString(
      <I18nProvider language={language}>
        <Probe />
      </I18nProvider>,
    );
    expect(html).toBe(`<p>${expected}</p>`);
  });

  it('refuses a view rendered outside a provider', () => {
    expect(() => renderToString(<Probe />)).toThrow('useI18n must be used inside I18nProvider.');
  });
});
