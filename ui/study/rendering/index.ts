export { CARD_RENDERERS, getCardRenderer } from './cardRenderers';
export type { CardRenderer, CardRendererProps } from './cardRendererProps';
export { ClozeQuestion, type ClozeQuestionProps } from './ClozeQuestion';
export { ClozeRenderer, clozeSolutionText } from './ClozeRenderer';
export { splitClozeQuestion, type ClozeQuestionParts } from './clozeSentence';
export { CodeBlock } from './CodeBlock';
export { ImageOcclusionRenderer } from './ImageOcclusionRenderer';
export { ImageOcclusionView, type ImageOcclusionViewProps } from './ImageOcclusionView';
export { occlusionImageAlt } from './occlusionImageAlt';
export { maskAppearance, type ImageOcclusionViewState, type MaskAppearance } from './maskAppearance';
export { MarkdownContent, type MarkdownContentProps } from './MarkdownContent';
export { MediaImage, type MediaImageProps } from './MediaImage';
export { MediaStrip } from './MediaStrip';
export { MultipleChoiceRenderer } from './MultipleChoiceRenderer';
export { isChoiceSelectionCorrect, shuffleOptions } from './multipleChoiceCheck';
export { getNoteMedia, type NoteMedia } from './noteMedia';
export { answerHoldsCode, QuestionAnswerRenderer } from './QuestionAnswerRenderer';
export { StudyCardView } from './StudyCardView';
export { TypedRecallRenderer } from './TypedRecallRenderer';
export {
  getTypedRecallAnswers,
  isTypedAnswerCorrect,
  normalizeAnswer,
  type TypedRecallAnswers,
} from './typedRecallAnswers';
export { useImageOcclusionSource, type ImageOcclusionSource } from './useImageOcclusionSource';
