import type { CardType } from '../../notes/content/cardTypes';
import type { CardRenderer } from './cardRendererProps';
import { ClozeRenderer } from './ClozeRenderer';
import { ImageOcclusionRenderer } from './ImageOcclusionRenderer';
import { MultipleChoiceRenderer } from './MultipleChoiceRenderer';
import { QuestionAnswerRenderer } from './QuestionAnswerRenderer';
import { TypedRecallRenderer } from './TypedRecallRenderer';

export const CARD_RENDERERS: Readonly<Record<CardType, CardRenderer>> = {
  basic: QuestionAnswerRenderer,
  'typed-recall': TypedRecallRenderer,
  cloze: ClozeRenderer,
  'image-occlusion': ImageOcclusionRenderer,
  reverse: QuestionAnswerRenderer,
  'multiple-choice': MultipleChoiceRenderer,
};

export function isRenderedCardType(type: string): type is CardType {
  return Object.hasOwn(CARD_RENDERERS, type);
}

export function getCardRenderer(type: string): CardRenderer | null {
  return isRenderedCardType(type) ? CARD_RENDERERS[type] : null;
}
