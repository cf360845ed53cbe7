export { CARD_RENDERERS, getCardRenderer } from './cardRenderers';
export type { CardRenderer, CardRendererProps } from './cardRendererProps';
export { ClozeRenderer, clozeSolutionText } from './ClozeRenderer';
export { ImageOcclusionRenderer } from './ImageOcclusionRenderer';
export { MultipleChoiceRenderer } from './MultipleChoiceRenderer';
export { isChoiceSelectionCorrect, shuffleOptions } from './multipleChoiceCheck';
export { answerHoldsCode, QuestionAnswerRenderer } from './QuestionAnswerRenderer';
export { StudyCardView } from './StudyCardView';
export { TypedRecallRenderer } from './TypedRecallRenderer';
