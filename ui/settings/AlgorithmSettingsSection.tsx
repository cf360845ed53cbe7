import { BrainCircuit } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { SETTINGS_LIMITS } from '../data/settings';
import { useI18n } from '../i18n';
import { retentionPercent, retentionToSave, storedRetention } from './settingsCommits';
import { SettingsBadge, SettingsCard } from './SettingsCard';
import type { SettingsSectionProps } from './sectionProps';

const MIN_PERCENT = retentionPercent(SETTINGS_LIMITS.requestRetention.min);
const MAX_PERCENT = retentionPercent(SETTINGS_LIMITS.requestRetention.max);

export function AlgorithmSettingsSection({ settings, updateSettings }: SettingsSectionProps) {
  const { t } = useI18n();
  const saved = settings.requestRetention;
  const [percent, setPercent] = useState(retentionPercent(saved));
  // The newest value sent and not yet stored. Answers to the slider's own saves arrive while it has
  // moved on; taking them over would throw away the steps made since.
  const pending = useRef<number | null>(null);

  useEffect(() => {
    const next = storedRetention(pending.current, saved);
    pending.current = next.pending;
    if (next.adopt) setPercent(retentionPercent(saved));
  }, [saved]);

  const commit = () => {
    const next = retentionToSave(percent, saved);
    if (next === null) return;
    pending.current = next;
    updateSettings({ ...settings, requestRetention: next }).catch(() => {
      if (pending.current === next) pending.current = null;
    });
  };

  return (
    <SettingsCard
      icon={BrainCircuit}
      title={t('settings.algorithm.title')}
      subtitle={t('settings.algorithm.subtitle')}
      testId="settings-algorithm"
    >
      <div className="flex flex-col gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <label htmlFor="settings-retention" className="text-sm font-medium">
            {t('settings.algorithm.retention')}
          </label>
          <SettingsBadge>{t('settings.algorithm.fsrsActive')}</SettingsBadge>
          <span className="ml-auto text-lg font-semibold tabular-nums" data-testid="retention-value">
            {percent} %
          </span>
        </div>
        <p className="text-sm text-muted-foreground">{t('settings.algorithm.description')}</p>
        <input
          id="settings-retention"
          type="range"
          min={MIN_PERCENT}
          max={MAX_PERCENT}
          step={1}
          value={percent}
          onChange={(event) => setPercent(Number(event.target.value))}
          onPointerUp={commit}
          onKeyUp={commit}
          onBlur={commit}
          className="w-full accent-[var(--primary)]"
        />
        <div className="flex justify-between text-xs text-muted-foreground">
          <span>{t('settings.algorithm.fewerReviews')}</span>
          <span>{t('settings.algorithm.higherConfidence')}</span>
        </div>
        <p className="rounded-lg bg-muted/60 px-3 py-2 text-xs text-muted-foreground">{t('settings.algorithm.applied')}</p>
      </div>
    </SettingsCard>
  );
}
