import type { LearningItem } from '../../../notes/service';
import { BasicItemView } from './BasicItemView';
import { ClozeItemView } from './ClozeItemView';
import { ImageOcclusionItemView } from './ImageOcclusionItemView';
import type { ItemViewPosition } from './ItemViewFrame';
import { MultipleChoiceItemView } from './MultipleChoiceItemView';
import { ReverseItemView } from './ReverseItemView';

export function LearningItemView({ item, ...position }: ItemViewPosition & { item: LearningItem }) {
  switch (item.type) {
    case 'cloze':
      return <ClozeItemView key={item.id} item={item} {...position} />;
    case 'image-occlusion':
      return <ImageOcclusionItemView key={item.id} item={item} {...position} />;
    case 'reverse':
      return <ReverseItemView card={item.representative} {...position} />;
    case 'multiple-choice':
      return <MultipleChoiceItemView card={item.representative} {...position} />;
    default:
      return <BasicItemView card={item.representative} {...position} />;
  }
}
