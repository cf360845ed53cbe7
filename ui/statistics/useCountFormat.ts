import { useMemo } from 'react';
import { useI18n } from '../i18n';

/** Counts written as the interface language groups them ("1.000.000", "1,000,000"). */
export function useCountFormat(): (count: number) => string {
  const { locale } = useI18n();
  return useMemo(() => {
    const format = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });
    return (count: number) => format.format(count);
  }, [locale]);
}
