import { Target } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { Button } from '../components/Button';
import { SETTINGS_LIMITS } from '../data/settings';
import { useI18n } from '../i18n';
import { commitDailyGoal, DAILY_GOAL_STEP } from './settingsCommits';
import { SettingsCard } from './SettingsCard';
import { ignoreFailure, type SettingsSectionProps } from './sectionProps';

export function LearningSettingsSection({ settings, updateSettings, saving }: SettingsSectionProps & { saving: boolean }) {
  const { t } = useI18n();
  const savedGoal = settings.dailyGoal;
  const [text, setText] = useState(String(savedGoal));
  // A goal saved anew, here or elsewhere, replaces what is typed.
  const [shownGoal, setShownGoal] = useState(savedGoal);
  if (shownGoal !== savedGoal) {
    setShownGoal(savedGoal);
    setText(String(savedGoal));
  }

  const commit = (typed: string) => {
    const { shown, save } = commitDailyGoal(typed, savedGoal);
    setText(String(shown));
    if (save !== null) ignoreFailure(updateSettings({ ...settings, dailyGoal: save }));
  };

  const blurOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') event.currentTarget.blur();
  };

  return (
    <SettingsCard
      icon={Target}
      title={t('settings.learning.title')}
      subtitle={t('settings.learning.subtitle')}
      testId="settings-learning"
    >
      <div className="flex flex-wrap items-center gap-4">
        <div className="min-w-0 flex-1">
          <label htmlFor="settings-daily-goal" className="text-sm font-medium">
            {t('settings.learning.dailyGoal')}
          </label>
          <p className="mt-0.5 text-sm text-muted-foreground">{t('settings.learning.dailyGoalDescription')}</p>
        </div>
        <div className="flex items-center gap-2">
          <Button
            variant="outline"
            className="w-11 tabular-nums"
            disabled={saving}
            onClick={() => commit(String(savedGoal - DAILY_GOAL_STEP))}
          >
            −5
          </Button>
          <div className="relative">
            <input
              id="settings-daily-goal"
              type="number"
              inputMode="numeric"
              min={SETTINGS_LIMITS.dailyGoal.min}
              max={SETTINGS_LIMITS.dailyGoal.max}
              value={text}
              disabled={saving}
              onChange={(event) => setText(event.target.value)}
              onBlur={(event) => {
                if (!saving) commit(event.target.value);
              }}
              onKeyDown={blurOnEnter}
              className="h-9 w-36 rounded-lg border border-input bg-background/60 pr-16 pl-3 text-sm font-semibold tabular-nums outline-none [appearance:textfield] focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-60 [&::-webkit-inner-spin-button]:appearance-none"
            />
            <span className="pointer-events-none absolute inset-y-0 right-3 flex items-center text-xs text-muted-foreground">
              {t('settings.learning.cards')}
            </span>
          </div>
          <Button
            variant="outline"
            className="w-11 tabular-nums"
            disabled={saving}
            onClick={() => commit(String(savedGoal + DAILY_GOAL_STEP))}
          >
            +5
          </Button>
        </div>
      </div>
    </SettingsCard>
  );
}
