import {
  type CardType,
  isClozeTextValid,
  isImageOcclusionContentValid,
  isMultipleChoiceContentValid,
  parseMultipleChoiceContent,
} from '../../notes/content';

export interface ValidityInput {
  type: CardType;
  front: string;
  back: string;
  /** Picked and existing (not removed) images per side. */
  frontImageCount: number;
  backImageCount: number;
  pendingFrontCount: number;
}

export interface SideValidity {
  front: boolean;
  back: boolean;
}

const sameForBoth = (valid: boolean): SideValidity => ({ front: valid, back: valid });

export function cardEditorSideValidity(input: ValidityInput): SideValidity {
  switch (input.type) {
    case 'cloze':
      return sameForBoth(isClozeTextValid(input.front));
    case 'image-occlusion':
      return sameForBoth(isImageOcclusionContentValid(input.front, input.pendingFrontCount > 0));
    case 'multiple-choice':
      return sameForBoth(isMultipleChoiceContentValid(parseMultipleChoiceContent(input.front)));
    default:
      return {
        front: input.front.trim() !== '' || input.frontImageCount > 0,
        back: input.back.trim() !== '' || input.backImageCount > 0,
      };
  }
}

export function canSaveCardEditor(input: ValidityInput): boolean {
  const sides = cardEditorSideValidity(input);
  return sides.front && sides.back;
}
