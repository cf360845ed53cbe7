import { Check, Plus, Trash2 } from 'lucide-react';
import { useId, useRef } from 'react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import {
  type MultipleChoiceContent,
  correctChoiceOptions,
  isMultipleChoiceContentValid,
  optionLetter,
  parseMultipleChoiceContent,
  serializeMultipleChoiceContent,
} from '../../notes/content';
import { useI18n } from '../../i18n';
import { EditorHeading } from '../EditorHeading';
import { ModeButton } from '../ModeButton';
import { MarkdownEditor } from '../markdown/MarkdownEditor';
import type { TypeEditorProps } from '../typeEditorProps';
import {
  addOption,
  canAddOption,
  canRemoveOption,
  removeOption,
  setAllowMultiple,
  setOptionText,
  toggleCorrectOption,
} from './choiceEdits';
import { MultipleChoicePreview } from './MultipleChoicePreview';

export function MultipleChoiceEditor({ mode, front, onFrontChange, onBackChange }: TypeEditorProps) {
  const { t } = useI18n();
  const promptId = useId();
  const explanationId = useId();
  // An added answer takes the focus: the add button may just have been disabled under it.
  const focusOnMount = useRef<string | null>(null);
  const content = parseMultipleChoiceContent(front);
  if (mode === 'preview') return <MultipleChoicePreview content={content} />;

  const write = (next: MultipleChoiceContent) => {
    const text = serializeMultipleChoiceContent(next);
    onFrontChange(text);
    onBackChange(text);
  };
  const correctCount = correctChoiceOptions(content).length;
  const valid = isMultipleChoiceContentValid(content);

  return (
    <div className="grid gap-6 lg:grid-cols-[minmax(0,1fr)_16rem]">
      <div className="flex min-w-0 flex-col gap-5">
        <EditorHeading
          title={t('cardEditor.multipleChoice.title')}
          help={t('cardEditor.multipleChoice.help')}
          badge={t('cardEditor.multipleChoice.optionCount', { count: content.options.length })}
        />
        <div className="flex flex-col gap-2">
          <label htmlFor={promptId} className="text-sm font-medium">
            {t('cardEditor.multipleChoice.question')}
          </label>
          <MarkdownEditor
            id={promptId}
            value={content.prompt}
            onChange={(prompt) => write({ ...content, prompt })}
            rows={5}
            placeholder={t('cardEditor.multipleChoice.questionPlaceholder')}
            autoFocus
          />
        </div>
        <div className="flex flex-col gap-2">
          <div>
            <p className="text-sm font-medium">{t('cardEditor.multipleChoice.answers')}</p>
            <p className="text-xs text-muted-foreground">{t('cardEditor.multipleChoice.markCorrect')}</p>
          </div>
          <ol className="flex flex-col gap-2">
            {content.options.map((option, index) => (
              <li key={`${index}:${option.id}`} className="flex items-center gap-2">
                <button
                  type="button"
                  title={t('cardEditor.multipleChoice.correctAnswer')}
                  aria-label={`${t('cardEditor.multipleChoice.correctAnswer')} ${optionLetter(index)}`}
                  aria-pressed={option.correct}
                  onClick={() => write(toggleCorrectOption(content, option.id))}
                  className={mergeClassNames(
                    'flex size-8 shrink-0 items-center justify-center border text-xs font-semibold transition-colors',
                    content.allowMultiple ? 'rounded-md' : 'rounded-full',
                    option.correct
                      ? 'border-success bg-success text-white'
                      : 'text-muted-foreground hover:border-primary hover:text-primary',
                  )}
                >
                  {option.correct ? <Check className="size-4" aria-hidden="true" /> : optionLetter(index)}
                </button>
                <input
                  ref={(element) => {
                    if (element === null || focusOnMount.current !== option.id) return;
                    focusOnMount.current = null;
                    element.focus();
                  }}
                  type="text"
                  value={option.text}
                  placeholder={t('cardEditor.multipleChoice.answerPlaceholder', { number: index + 1 })}
                  aria-label={t('cardEditor.multipleChoice.answerPlaceholder', { number: index + 1 })}
                  onChange={(event) => write(setOptionText(content, option.id, event.target.value))}
                  className="h-9 min-w-0 flex-1 rounded-lg border border-input bg-background px-3 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
                />
                <Button
                  type="button"
                  variant="ghost"
                  size="icon-sm"
                  title={t('cardEditor.multipleChoice.deleteAnswer')}
                  aria-label={t('cardEditor.multipleChoice.deleteAnswer')}
                  disabled={!canRemoveOption(content)}
                  onClick={() => write(removeOption(content, option.id))}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              </li>
            ))}
          </ol>
          <Button
            type="button"
            variant="outline"
            size="sm"
            className="self-start"
            disabled={!canAddOption(content)}
            onClick={() => {
              const id = crypto.randomUUID();
              focusOnMount.current = id;
              write(addOption(content, id));
            }}
          >
            <Plus aria-hidden="true" />
            {t('cardEditor.multipleChoice.addAnswer')}
          </Button>
        </div>
        <div className="flex flex-col gap-2">
          <label htmlFor={explanationId} className="text-sm font-medium">
            {t('cardEditor.multipleChoice.explanationOptional')}
          </label>
          <MarkdownEditor
            id={explanationId}
            value={content.explanation}
            onChange={(explanation) => write({ ...content, explanation })}
            rows={3}
            placeholder={t('cardEditor.multipleChoice.explanationPlaceholder')}
          />
        </div>
      </div>
      <aside className="flex flex-col gap-3 self-start rounded-xl border bg-muted/30 p-4">
        <p className="text-sm font-medium">{t('cardEditor.multipleChoice.selectionMode')}</p>
        <ModeButton
          active={!content.allowMultiple}
          title={t('cardEditor.multipleChoice.singleMode')}
          hint={t('cardEditor.multipleChoice.singleModeHint')}
          onClick={() => write(setAllowMultiple(content, false))}
        />
        <ModeButton
          active={content.allowMultiple}
          title={t('cardEditor.multipleChoice.multipleMode')}
          hint={t('cardEditor.multipleChoice.multipleModeHint')}
          onClick={() => write(setAllowMultiple(content, true))}
        />
        <p className="text-sm font-medium" data-slot="correct-count">
          {t('cardEditor.multipleChoice.correctCount', { count: correctCount })}
        </p>
        <p className={mergeClassNames('text-xs', valid ? 'text-muted-foreground' : 'text-amber-700 dark:text-warning')}>
          {t('cardEditor.multipleChoice.validationHint')}
        </p>
      </aside>
    </div>
  );
}
