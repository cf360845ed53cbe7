import { ZoomIn, ZoomOut } from 'lucide-react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';
import { MAX_ZOOM, MIN_ZOOM, ZOOM_STEP, clampZoom } from './maskGeometry';

export interface ZoomControlsProps {
  zoom: number;
  onZoomChange: (zoom: number) => void;
  onReset: () => void;
}

export function ZoomControls({ zoom, onZoomChange, onReset }: ZoomControlsProps) {
  const { t } = useI18n();
  const percent = Math.round(zoom * 100);
  return (
    <div className="inline-flex items-center gap-1 rounded-lg border bg-background p-0.5" data-slot="zoom-controls">
      <Button
        type="button"
        variant="ghost"
        size="icon-sm"
        title={t('cardEditor.imageOcclusion.zoomOut')}
        aria-label={t('cardEditor.imageOcclusion.zoomOut')}
        disabled={zoom <= MIN_ZOOM}
        onClick={() => onZoomChange(clampZoom(zoom - ZOOM_STEP))}
      >
        <ZoomOut aria-hidden="true" />
      </Button>
      <Button
        type="button"
        variant="ghost"
        size="sm"
        className="min-w-16 tabular-nums"
        title={t('cardEditor.imageOcclusion.zoomReset')}
        aria-label={`${percent}% · ${t('cardEditor.imageOcclusion.zoomReset')}`}
        onClick={onReset}
      >
        {percent}%
      </Button>
      <Button
        type="button"
        variant="ghost"
        size="icon-sm"
        title={t('cardEditor.imageOcclusion.zoomIn')}
        aria-label={t('cardEditor.imageOcclusion.zoomIn')}
        disabled={zoom >= MAX_ZOOM}
        onClick={() => onZoomChange(clampZoom(zoom + ZOOM_STEP))}
      >
        <ZoomIn aria-hidden="true" />
      </Button>
    </div>
  );
}
