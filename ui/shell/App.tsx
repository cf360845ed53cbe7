import { QueryClientProvider, useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useState } from 'react';
import { focusOnMount } from '../components/focusOnMount';
import { mergeClassNames } from '../components/mergeClassNames';
import { RenderErrorBoundary } from '../components/RenderErrorBoundary';
import { COLLECTION_PREPARING_EVENT, type CollectionPreparingDetail } from '../data/collectionPreparation';
import { isOnboardingCompleted, markOnboardingCompleted } from '../data/onboardingFlag';
import { unwritableDataFolder } from '../data/unwritableStorage';
import {
  DEFAULT_SETTINGS,
  getCachedSettings,
  loadSettings,
  saveSettings,
  SETTINGS_CHANGED_EVENT,
  type AppSettings,
  type SettingsLanguage,
  type SettingsTheme,
} from '../data/settings';
import { DecksPage } from '../decks/DecksPage';
import { I18nProvider, normalizeLanguage, pickPreferredLanguage, useI18n } from '../i18n';
import { LearnPage } from '../overview/LearnPage';
import { loadMathFonts } from '../notes/rendering';
import { OverviewPage } from '../overview/OverviewPage';
import { RightPanel } from '../overview/RightPanel';
import { ImportExportDialog } from '../settings/ImportExportDialog';
import { SettingsPage } from '../settings/SettingsPage';
import { StatisticsPage } from '../statistics/StatisticsPage';
import type { AppSection } from './appSection';
import { applyAppearance } from './applyAppearance';
import { openImportOnly } from '../lib/importExportRequest';
import { createAppQueryClient } from '../lib/query/appQueryClient';
import { takeReloadNotice } from '../lib/reloadNotice';
import { Onboarding } from './Onboarding';
import { ReloadNoticeBanner } from './ReloadNoticeBanner';
import { ScreenRenderError } from './ScreenRenderError';
import { Sidebar } from './Sidebar';
import { StorageUnwritable } from './StorageUnwritable';

function SectionView({ section, onOpen }: { section: AppSection; onOpen: (section: AppSection) => void }) {
  const openLearn = () => onOpen('learn');
  switch (section) {
    case 'overview':
      return <OverviewPage onOpenLearn={openLearn} onOpenDecks={() => onOpen('decks')} />;
    case 'learn':
      return <LearnPage />;
    case 'decks':
      return <DecksPage />;
    case 'statistics':
      return <StatisticsPage onOpenLearn={openLearn} />;
    default:
      return <SettingsPage />;
  }
}

function LoadingSpinner({ preparing }: { preparing: boolean }) {
  const { t } = useI18n();
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4" role="status">
      <div className="size-7 animate-spin rounded-full border-2 border-muted border-t-violet-500" />
      {preparing && <p className="text-sm text-muted-foreground">{t('common.preparingCollection')}</p>}
    </div>
  );
}

interface StartupState {
  theme: SettingsTheme;
  language: SettingsLanguage;
  onboardingCompleted: boolean;
  unwritableFolder: string | null;
}

// A collection whose folder cannot be written stays where it is: the first start must not pass for it.
async function unwritableStartup(error: unknown): Promise<StartupState> {
  const folder = await unwritableDataFolder(error).catch(() => null);
  if (folder === null) throw error;
  const language = pickPreferredLanguage(navigator.languages);
  applyAppearance({ theme: DEFAULT_SETTINGS.theme, language });
  return { theme: DEFAULT_SETTINGS.theme, language, onboardingCompleted: false, unwritableFolder: folder };
}

async function loadStartup(): Promise<StartupState> {
  let settings: AppSettings;
  let completed: boolean;
  try {
    [settings, completed] = await Promise.all([loadSettings(), isOnboardingCompleted()]);
  } catch (error) {
    return unwritableStartup(error);
  }
  const startLanguage = completed ? settings.language : pickPreferredLanguage(navigator.languages);
  applyAppearance({ theme: settings.theme, language: startLanguage });
  return { theme: settings.theme, language: startLanguage, onboardingCompleted: completed, unwritableFolder: null };
}

export function App() {
  const [queryClient] = useState(createAppQueryClient);
  return (
    <QueryClientProvider client={queryClient}>
      <AppFrame />
    </QueryClientProvider>
  );
}

function AppFrame() {
  const [theme, setTheme] = useState<SettingsTheme>('dark');
  const [language, setLanguage] = useState<SettingsLanguage>('de');
  const [onboardingCompleted, setOnboardingCompleted] = useState(false);
  // A flow that reloaded the page left its confirmation, shown above the overview every start begins on.
  const [notice, setNotice] = useState(takeReloadNotice);
  const [section, setSection] = useState<AppSection>('overview');
  const [preparing, setPreparing] = useState(false);
  const [unwritableFolder, setUnwritableFolder] = useState<string | null>(null);
  // Counts the ways back from a failed screen, so that going back also retries a failed overview.
  const [screenAttempt, setScreenAttempt] = useState(0);
  // Counts the openings of a section: choosing the shown section again leads to its start (a deck's
  // detail or a finished session back to the decks page).
  const [sectionVisit, setSectionVisit] = useState(0);
  useEffect(() => {
    void loadMathFonts();
  }, []);
  // Before the start-up reads, which open the collection and may fill it first.
  useEffect(() => {
    const showPreparing = (event: Event) => {
      setPreparing(true);
      setLanguage(normalizeLanguage((event as CustomEvent<CollectionPreparingDetail>).detail.storedLanguage));
    };
    window.addEventListener(COLLECTION_PREPARING_EVENT, showPreparing);
    return () => window.removeEventListener(COLLECTION_PREPARING_EVENT, showPreparing);
  }, []);
  const startup = useQuery({
    queryKey: ['startup'],
    queryFn: loadStartup,
    staleTime: Infinity,
    meta: { failureLog: 'Failed to load app startup state.' },
  });
  // The stored state starts the app once; from then on the app's own switches and saves lead.
  const [loaded, setLoaded] = useState(false);
  if (!loaded && !startup.isPending) {
    setLoaded(true);
    if (startup.data) {
      setTheme(startup.data.theme);
      setLanguage(startup.data.language);
      setOnboardingCompleted(startup.data.onboardingCompleted);
      setUnwritableFolder(startup.data.unwritableFolder);
    }
  }

  useEffect(() => {
    const followSettings = (event: Event) => {
      const settings = (event as CustomEvent<AppSettings>).detail;
      setTheme(settings.theme);
      setLanguage(settings.language);
      applyAppearance(settings);
    };
    window.addEventListener(SETTINGS_CHANGED_EVENT, followSettings);
    return () => window.removeEventListener(SETTINGS_CHANGED_EVENT, followSettings);
  }, []);

  const openSection = useCallback((next: AppSection) => {
    setNotice(null);
    setSection(next);
    setSectionVisit((visit) => visit + 1);
  }, []);

  const backToOverview = useCallback(() => {
    setScreenAttempt((attempt) => attempt + 1);
    openSection('overview');
  }, [openSection]);

  const changeOnboardingLanguage = useCallback((code: SettingsLanguage) => {
    setLanguage(code);
    document.documentElement.lang = code;
  }, []);

  // Settings first, flag second: a failed save leaves onboarding unfinished.
  const completeOnboarding = useCallback(async () => {
    await saveSettings({ ...getCachedSettings(), language: normalizeLanguage(language) });
    await markOnboardingCompleted();
    setOnboardingCompleted(true);
  }, [language]);

  return (
    <I18nProvider language={language}>
      <div
        className={mergeClassNames('app-backdrop relative h-screen overflow-hidden text-foreground', theme === 'dark' && 'dark')}
        data-testid="app-root"
      >
        <div aria-hidden="true" className="app-sheen pointer-events-none absolute inset-0" />
        {!loaded ? (
          <LoadingSpinner preparing={preparing} />
        ) : unwritableFolder !== null ? (
          <StorageUnwritable folder={unwritableFolder} />
        ) : !onboardingCompleted ? (
          <Onboarding
            language={normalizeLanguage(language)}
            onLanguageChange={changeOnboardingLanguage}
            onContinue={completeOnboarding}
            onImport={openImportOnly}
          />
        ) : (
          <div
            className="relative grid h-full grid-cols-[250px_minmax(0,1fr)] grid-rows-[minmax(0,1fr)] xl:grid-cols-[260px_minmax(0,1fr)_320px]"
            data-testid="app-frame"
          >
            <Sidebar activeSection={section} onSectionChange={openSection} />
            {/* Past the onboarding the focus goes on in the section's view, not at the top of the page. */}
            <main ref={focusOnMount} tabIndex={-1} className="h-full min-h-0 overflow-y-auto outline-none" data-section={section}>
              {notice !== null && <ReloadNoticeBanner notice={notice} onClose={() => setNotice(null)} />}
              <RenderErrorBoundary
                key={`${section}:${screenAttempt}:${sectionVisit}`}
                logLabel="[TAVORI Zirer] Screen could not be rendered:"
                fallback={(error) => <ScreenRenderError error={error} onBackToOverview={backToOverview} />}
              >
                <SectionView section={section} onOpen={openSection} />
              </RenderErrorBoundary>
            </main>
            <aside className="hidden h-full min-h-0 overflow-y-auto border-l xl:block" data-testid="right-panel">
              <RenderErrorBoundary
                key={screenAttempt}
                logLabel="[TAVORI Zirer] Right panel could not be rendered:"
                fallback={(error) => <ScreenRenderError error={error} onBackToOverview={backToOverview} />}
              >
                <RightPanel onOpenLearn={() => openSection('learn')} />
              </RenderErrorBoundary>
            </aside>
          </div>
        )}
        <ImportExportDialog />
      </div>
    </I18nProvider>
  );
}
