import { House } from 'lucide-react';
import { AlertBox } from '../components/AlertBox';
import { Button } from '../components/Button';
import { renderErrorMessage } from '../components/RenderErrorBoundary';
import { useI18n } from '../i18n';

/** In place of a screen that failed to render: its error and the way back to the overview. */
export function ScreenRenderError({ error, onBackToOverview }: { error: unknown; onBackToOverview: () => void }) {
  const { t } = useI18n();
  return (
    <div className="mx-auto flex max-w-xl flex-col gap-4 p-8" data-slot="screen-render-error">
      <AlertBox size="page">
        <p className="font-medium">{t('common.renderError.screen')}</p>
        <p className="mt-1 text-xs break-words">{renderErrorMessage(error)}</p>
      </AlertBox>
      <Button variant="outline" className="self-start" onClick={onBackToOverview}>
        <House />
        {t('common.renderError.backToOverview')}
      </Button>
    </div>
  );
}
