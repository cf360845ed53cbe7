import { AlertBox } from '../../components/AlertBox';
import { renderErrorMessage } from '../../components/RenderErrorBoundary';
import { useI18n } from '../../i18n';

/** In place of a card, or a part of one, that failed to render; the rest of the page stays. */
export function CardRenderError({ error }: { error: unknown }) {
  const { t } = useI18n();
  return (
    <AlertBox data-slot="card-render-error">
      <p className="font-medium">{t('common.renderError.card')}</p>
      <p className="mt-1 text-xs break-words">{renderErrorMessage(error)}</p>
    </AlertBox>
  );
}
