import { useI18n } from '../../i18n';
import { mergeClassNames } from '../../components/mergeClassNames';
import { CardSurface } from './CardSurface';
import type { CardRendererProps } from './cardRendererProps';
import { MarkdownContent } from '../../notes/rendering/MarkdownContent';
import { MediaStrip } from '../../notes/rendering/MediaStrip';
import { SideLabel } from './SideLabel';

/** A fenced code block needs the card to grow with it instead of scrolling in a fixed frame. */
export function answerHoldsCode(back: string): boolean {
  return back.split('\n').some((line) => line.trimStart().startsWith('```'));
}

/**
 * Basic and reverse cards: the front, and once revealed the back under it. The question keeps its
 * place in the tree across the reveal, so its images are neither read again nor replaced by placeholders.
 */
export function QuestionAnswerRenderer({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  const withCode = revealed && answerHoldsCode(card.back);
  const shared = revealed && !withCode;
  return (
    <CardSurface
      className={mergeClassNames(
        'flex flex-col',
        !revealed && 'min-h-[360px] items-stretch justify-center text-center',
        shared && 'min-h-[clamp(390px,55vh,500px)]',
      )}
    >
      {/* The question never shrinks below its content: only the answer scrolls, the card grows instead. */}
      <div
        className={mergeClassNames(
          'flex flex-col text-center',
          withCode && 'justify-start',
          shared && 'min-h-[110px] flex-[2_0_auto] justify-center',
        )}
      >
        <SideLabel>{t('reviewSession.question')}</SideLabel>
        <MarkdownContent content={card.front} className="mt-3 text-center text-2xl font-semibold" />
        <MediaStrip media={card.frontMedia} />
      </div>
      {revealed && (
        <>
          <hr className="my-4 border-border" />
          {/* A box that scrolls takes the keyboard's focus, so the arrow keys can scroll it. */}
          <div
            className={mergeClassNames(
              'flex flex-col',
              shared &&
                'min-h-[180px] flex-[3_1_0px] overflow-y-auto rounded-md outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30',
            )}
            {...(shared && { tabIndex: 0, role: 'region', 'aria-label': t('reviewSession.answer') })}
            data-slot="answer-scroll"
          >
            <SideLabel className="text-primary">{t('reviewSession.answer')}</SideLabel>
            <MarkdownContent content={card.back} className="mt-3 text-lg" />
            <MediaStrip media={card.backMedia} />
          </div>
        </>
      )}
    </CardSurface>
  );
}
