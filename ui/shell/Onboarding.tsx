import { Check, FileUp, Languages, LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../components/Button';
import { mergeClassNames } from '../components/mergeClassNames';
import type { SettingsLanguage } from '../data/settings';
import { ENABLED_LANGUAGES, useI18n } from '../i18n';
import { AlertBox } from '../components/AlertBox';

export interface OnboardingProps {
  language: SettingsLanguage;
  onLanguageChange: (code: SettingsLanguage) => void;
  // Rejects when the choice could not be saved.
  onContinue: () => Promise<void>;
  onImport: () => void;
}

function ProductMark({ className }: { className?: string }) {
  const { t } = useI18n();
  return (
    <div className={mergeClassNames('flex items-center gap-3', className)}>
      <span className="flex size-10 items-center justify-center rounded-xl border border-violet-400/30 bg-violet-500/15 text-violet-300">
        <Languages className="size-5" aria-hidden="true" />
      </span>
      <span className="text-xs font-semibold tracking-[0.18em] text-muted-foreground uppercase [font-variant-caps:all-small-caps]">
        {t('onboarding.productName')}
      </span>
    </div>
  );
}

function CardStack() {
  return (
    <div aria-hidden="true" className="relative mt-auto h-44 w-full">
      <div className="absolute top-6 left-10 h-32 w-52 -rotate-12 rounded-2xl border border-violet-400/25 bg-violet-500/5" />
      <div className="absolute top-3 left-20 h-32 w-52 rotate-3 rounded-2xl border border-blue-400/25 bg-blue-500/5" />
      <div className="absolute top-0 left-32 h-32 w-52 rotate-12 rounded-2xl border border-white/15 bg-white/5" />
    </div>
  );
}

export function Onboarding({ language, onLanguageChange, onContinue, onImport }: OnboardingProps) {
  const { t } = useI18n();
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function continueOnboarding() {
    setSaving(true);
    setError(null);
    try {
      await onContinue();
    } catch (failure) {
      console.error('Failed to complete onboarding.', failure);
      setError(t('onboarding.saveError'));
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="relative flex h-full items-center justify-center overflow-y-auto p-6" data-testid="onboarding">
      <div className="grid min-h-[610px] w-full max-w-5xl overflow-hidden rounded-3xl border bg-card/70 shadow-2xl shadow-violet-950/20 backdrop-blur-xl md:grid-cols-[0.9fr_1.1fr]">
        <section className="hidden flex-col gap-4 border-r bg-gradient-to-br from-violet-500/10 via-transparent to-blue-500/10 p-10 md:flex">
          <ProductMark />
          <p className="mt-6 text-sm font-medium text-violet-400">{t('onboarding.kicker')}</p>
          <h1 className="text-3xl font-semibold tracking-tight">{t('onboarding.title')}</h1>
          <p className="text-muted-foreground">{t('onboarding.subtitle')}</p>
          <CardStack />
        </section>

        <section className="flex flex-col gap-6 p-8 md:p-10">
          <ProductMark className="md:hidden" />
          <div className="flex flex-col gap-2">
            <p className="text-sm font-medium text-violet-400">{t('onboarding.kicker')}</p>
            <h2 className="text-2xl font-semibold tracking-tight">{t('onboarding.languageTitle')}</h2>
            <p className="text-sm text-muted-foreground">{t('onboarding.languageHint')}</p>
          </div>

          <div className="flex flex-col gap-3">
            {ENABLED_LANGUAGES.map((info) => {
              const chosen = info.code === language;
              return (
                <button
                  key={info.code}
                  type="button"
                  aria-pressed={chosen}
                  disabled={saving}
                  data-language={info.code}
                  onClick={() => onLanguageChange(info.code)}
                  className={mergeClassNames(
                    'relative flex items-center gap-4 overflow-hidden rounded-2xl border px-4 py-3.5 text-left transition-colors outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:pointer-events-none disabled:opacity-50',
                    chosen ? 'border-violet-500/60 bg-violet-500/10' : 'hover:bg-muted/60',
                  )}
                >
                  {chosen && <span aria-hidden="true" className="absolute inset-y-0 left-0 w-1 bg-violet-500" />}
                  <span
                    className={mergeClassNames(
                      'flex size-10 shrink-0 items-center justify-center rounded-lg border text-sm font-semibold',
                      chosen ? 'border-violet-500/50 bg-violet-500/20 text-violet-300' : 'bg-muted text-muted-foreground',
                    )}
                  >
                    {info.code.toUpperCase()}
                  </span>
                  <span className="flex-1">
                    <span className="block font-medium">{info.nativeName}</span>
                    <span className="block text-xs text-muted-foreground">{info.bcp47}</span>
                  </span>
                  {chosen && <Check className="size-5 text-violet-400" aria-hidden="true" />}
                </button>
              );
            })}
          </div>

          {error !== null && <AlertBox size="page">{error}</AlertBox>}

          <Button
            size="lg"
            disabled={saving}
            onClick={() => void continueOnboarding()}
            className="h-11 w-full bg-gradient-to-r from-violet-600 to-indigo-500 text-white hover:from-violet-500 hover:to-indigo-400"
            data-testid="onboarding-continue"
          >
            {saving && <LoaderCircle className="animate-spin" aria-hidden="true" />}
            {t('onboarding.continue')}
          </Button>

          <div className="mt-auto flex items-center gap-4 rounded-2xl border bg-muted/30 p-4">
            <FileUp className="size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
            <div className="min-w-0 flex-1">
              <p className="text-sm font-medium">{t('onboarding.importPrompt')}</p>
              <p className="text-xs text-muted-foreground">{t('onboarding.importHint')}</p>
            </div>
            <Button variant="outline" disabled={saving} onClick={onImport}>
              <FileUp aria-hidden="true" />
              {t('onboarding.importAction')}
            </Button>
          </div>
        </section>
      </div>
    </div>
  );
}
