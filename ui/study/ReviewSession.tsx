import { Eye } from 'lucide-react';
import { Button } from '../components/Button';
import { focusOnMount } from '../components/focusOnMount';
import { mergeClassNames } from '../components/mergeClassNames';
import { useI18n } from '../i18n';
import type { TranslationKey } from '../i18n';
import { ImageOcclusionStudyPanel } from './ImageOcclusionStudyPanel';
import { RatingPanel } from './RatingPanel';
import { StudyCardView } from './rendering';
import { SessionHeader } from './SessionHeader';
import { SessionFinished, SessionLoadError, SessionLoading, SessionNothingDue } from './SessionScreens';
import type { StudyCard } from './studyCard';
import { useEnterPrimaryAction } from './useEnterPrimaryAction';
import { useStudySession } from './useStudySession';

export interface ReviewSessionProps {
  deck: { id: string; name: string };
  onBack: () => void;
}

function revealLabelKey(card: StudyCard): TranslationKey {
  if (card.type === 'typed-recall') return 'reviewSession.typedRecall.checkAnswer';
  if (card.type === 'multiple-choice') return 'reviewSession.multipleChoice.checkAnswer';
  return 'reviewSession.showAnswer';
}

/** Studies the due cards of one deck, one at a time, each rating saved before the next card. */
export function ReviewSession({ deck, onBack }: ReviewSessionProps) {
  const { t } = useI18n();
  const session = useStudySession(deck.id);
  const { count, index, current, revealed, setRevealed, loading, saving, error, previews, finished, progress, rateCard } =
    session;

  useEnterPrimaryAction({
    enabled: current !== undefined && !loading && !finished && !revealed,
    onPrimaryAction: () => setRevealed(true),
  });

  if (loading) return <SessionLoading />;
  if (error !== null && !current) return <SessionLoadError error={error} onBack={onBack} />;
  if (count === 0) return <SessionNothingDue onBack={onBack} />;
  if (finished || !current) return <SessionFinished count={count} onBack={onBack} />;

  const imageOcclusion = current.type === 'image-occlusion';
  return (
    <div
      className={mergeClassNames('mx-auto flex w-full flex-col gap-6 p-6 md:p-8', imageOcclusion ? 'max-w-6xl' : 'max-w-3xl')}
      data-testid="review-session"
      data-card-type={current.type}
      data-card-id={current.id}
    >
      <SessionHeader deckName={deck.name} position={index + 1} count={count} progress={progress} onExit={onBack} />
      {imageOcclusion ? (
        <div className="grid items-start gap-6 lg:grid-cols-[minmax(0,1fr)_320px]">
          <StudyCardView card={current} revealed={revealed} />
          <ImageOcclusionStudyPanel
            card={current}
            revealed={revealed}
            previews={previews}
            saving={saving}
            error={error}
            onReveal={() => setRevealed(true)}
            onRate={(rating) => void rateCard(rating)}
          />
        </div>
      ) : (
        <>
          <StudyCardView card={current} revealed={revealed} />
          {/* A card taller than the window scrolls under the actions: they stay on screen. */}
          <div
            className="sticky bottom-0 z-10 -mx-3 flex flex-col rounded-t-xl bg-background/85 px-3 py-3 backdrop-blur-sm"
            data-slot="session-actions"
          >
            {revealed ? (
              <RatingPanel previews={previews} saving={saving} error={error} onRate={(rating) => void rateCard(rating)} />
            ) : (
              <Button ref={focusOnMount} size="lg" className="h-11 self-center px-6" onClick={() => setRevealed(true)}>
                <Eye />
                {t(revealLabelKey(current))}
              </Button>
            )}
          </div>
        </>
      )}
    </div>
  );
}
