import { ImagePlus, RefreshCw } from 'lucide-react';
import { useId, useMemo, useRef, useState } from 'react';
import { Button } from '../../components/Button';
import {
  type ImageOcclusionContent,
  type ImageOcclusionMask,
  type ImageOcclusionMode,
  parseImageOcclusionContent,
  serializeImageOcclusionContent,
} from '../../notes/content';
import { useI18n } from '../../i18n';
import { occlusionImageAlt, useImageOcclusionSource } from '../../notes/rendering';
import { IMAGE_PICKER_ACCEPT } from '../basic/acceptedImageFiles';
import { EditorHeading } from '../EditorHeading';
import { MarkdownEditor } from '../markdown/MarkdownEditor';
import { ModeButton } from '../ModeButton';
import type { EditorMode } from '../typeEditorProps';
import { ImageOcclusionPreview } from './ImageOcclusionPreview';
import { MaskCanvas } from './MaskCanvas';
import { appendMask, nextMaskNumber, selectionAfterMasksChange, updateMaskRect, withReplacedImage } from './maskEdits';
import type { MaskRect } from './maskGeometry';
import { MaskList } from './MaskList';

export interface ImageOcclusionEditorProps {
  mode: EditorMode;
  front: string;
  pendingFront: readonly File[];
  onFrontChange: (text: string) => void;
  onBackChange: (text: string) => void;
  onFrontFilesAdded: (files: File[]) => void;
  onFrontPendingRemoved: (index: number) => void;
}

export function ImageOcclusionEditor(props: ImageOcclusionEditorProps) {
  const pickedFile = props.pendingFront.at(-1) ?? null;
  if (props.mode === 'preview') return <ImageOcclusionPreview value={props.front} pendingFile={pickedFile} />;
  return <ImageOcclusionForm {...props} pickedFile={pickedFile} />;
}

const MODES: readonly ImageOcclusionMode[] = ['hide-one', 'hide-all'];

function ImageOcclusionForm({
  front,
  pendingFront,
  pickedFile,
  onFrontChange,
  onBackChange,
  onFrontFilesAdded,
  onFrontPendingRemoved,
}: ImageOcclusionEditorProps & { pickedFile: File | null }) {
  const { t } = useI18n();
  const promptId = useId();
  const pickerRef = useRef<HTMLInputElement>(null);
  const content = useMemo(() => parseImageOcclusionContent(front), [front]);
  const [selectedMaskId, setSelectedMaskId] = useState<string | null>(() => content.masks[0]?.id ?? null);
  const image = useImageOcclusionSource(content.imageAssetId, pickedFile);

  const write = (next: ImageOcclusionContent) => {
    const text = serializeImageOcclusionContent(next);
    onFrontChange(text);
    onBackChange(text);
  };
  const writeMasks = (masks: ImageOcclusionMask[]) => {
    write({ ...content, masks });
    setSelectedMaskId((selected) => selectionAfterMasksChange(masks, selected));
  };
  const createMask = (rect: MaskRect) => {
    const id = crypto.randomUUID();
    write(appendMask(content, id, rect, t('cardEditor.imageOcclusion.defaultMaskLabel', { count: nextMaskNumber(content) })));
    setSelectedMaskId(id);
  };
  const chooseImage = (file: File | undefined) => {
    if (!file) return;
    for (let index = pendingFront.length - 1; index >= 0; index -= 1) onFrontPendingRemoved(index);
    onFrontFilesAdded([file]);
    write(withReplacedImage(content));
    setSelectedMaskId(null);
  };

  const maskCount = content.masks.length;
  const openPicker = () => pickerRef.current?.click();

  return (
    <div className="flex flex-col gap-5">
      <EditorHeading
        title={t('cardEditor.imageOcclusion.title')}
        help={t('cardEditor.imageOcclusion.help')}
        badge={
          maskCount === 1
            ? t('cardEditor.imageOcclusion.oneCard')
            : t('cardEditor.imageOcclusion.manyCards', { count: maskCount })
        }
      />
      <input
        ref={pickerRef}
        type="file"
        accept={IMAGE_PICKER_ACCEPT}
        hidden
        data-slot="occlusion-image-picker"
        onChange={(event) => {
          chooseImage(event.target.files?.[0]);
          // Cleared so that choosing the same file again is a change too.
          event.target.value = '';
        }}
      />
      <div className="grid gap-6 xl:grid-cols-[minmax(0,1fr)_20rem]">
        <div className="flex min-w-0 flex-col gap-3">
          {image.source !== '' ? (
            <>
              <MaskCanvas
                source={image.source}
                alt={occlusionImageAlt(content.prompt, image.name)}
                masks={content.masks}
                selectedMaskId={selectedMaskId}
                onSelectMask={setSelectedMaskId}
                onCreateMask={createMask}
                onUpdateMask={(id, rect) => write(updateMaskRect(content, id, rect))}
              />
              <div className="flex flex-wrap items-center gap-x-4 gap-y-2">
                <Button type="button" variant="outline" size="sm" onClick={openPicker}>
                  <RefreshCw aria-hidden="true" />
                  {t('cardEditor.imageOcclusion.replaceImage')}
                </Button>
                <div className="flex flex-col text-xs text-muted-foreground">
                  <span>{t('cardEditor.imageOcclusion.drawHint')}</span>
                  <span>{t('cardEditor.imageOcclusion.zoomHint')}</span>
                </div>
              </div>
            </>
          ) : (
            <button
              type="button"
              onClick={openPicker}
              className="flex min-h-64 flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed text-center transition-colors hover:border-primary hover:bg-primary/5"
              data-slot="choose-occlusion-image"
            >
              <ImagePlus className="size-8 text-muted-foreground" aria-hidden="true" />
              <span className="text-sm font-medium">
                {image.loading ? t('cardEditor.imageOcclusion.loadingImage') : t('cardEditor.imageOcclusion.chooseImage')}
              </span>
              <span className={image.error ? 'text-xs text-destructive' : 'text-xs text-muted-foreground'}>
                {image.error ? t('cardEditor.imageOcclusion.imageError') : t('cardEditor.imageOcclusion.imageFormats')}
              </span>
            </button>
          )}
        </div>
        <div className="flex min-w-0 flex-col gap-5">
          <div className="flex flex-col gap-2">
            <label htmlFor={promptId} className="text-sm font-medium">
              {t('cardEditor.imageOcclusion.prompt')}
            </label>
            <MarkdownEditor
              id={promptId}
              value={content.prompt}
              onChange={(prompt) => write({ ...content, prompt })}
              rows={3}
              placeholder={t('cardEditor.imageOcclusion.promptPlaceholder')}
            />
          </div>
          <div className="flex flex-col gap-2">
            <p className="text-sm font-medium">{t('cardEditor.imageOcclusion.mode')}</p>
            {MODES.map((mode) => (
              <ModeButton
                key={mode}
                active={content.mode === mode}
                title={mode === 'hide-one' ? t('cardEditor.imageOcclusion.hideOne') : t('cardEditor.imageOcclusion.hideAll')}
                hint={
                  mode === 'hide-one' ? t('cardEditor.imageOcclusion.hideOneHint') : t('cardEditor.imageOcclusion.hideAllHint')
                }
                onClick={() => write({ ...content, mode })}
              />
            ))}
          </div>
          <div className="flex flex-col gap-2">
            <div>
              <p className="text-sm font-medium">{t('cardEditor.imageOcclusion.masks')}</p>
              <p className="text-xs text-muted-foreground">{t('cardEditor.imageOcclusion.maskHelp')}</p>
            </div>
            <MaskList masks={content.masks} selectedMaskId={selectedMaskId} onSelect={setSelectedMaskId} onChange={writeMasks} />
          </div>
        </div>
      </div>
    </div>
  );
}
