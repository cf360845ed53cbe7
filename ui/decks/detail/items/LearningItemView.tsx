import { RenderErrorBoundary } from '../../../components/RenderErrorBoundary';
import { CardRenderError } from '../../../notes/rendering';
import type { LearningItem } from '../../../notes/service';
import { BasicItemView } from './BasicItemView';
import { ClozeItemView } from './ClozeItemView';
import { ImageOcclusionItemView } from './ImageOcclusionItemView';
import type { ItemViewPosition } from './ItemViewFrame';
import { MultipleChoiceItemView } from './MultipleChoiceItemView';
import { ReverseItemView } from './ReverseItemView';

/** The selected item by its type; an item that fails to render shows its error, and the list beside it stays. */
export function LearningItemView({ item, ...position }: ItemViewPosition & { item: LearningItem }) {
  return (
    <RenderErrorBoundary
      key={item.id}
      logLabel="[TAVORI Zirer] Learning item could not be rendered:"
      fallback={(error) => <CardRenderError error={error} />}
    >
      <ItemViewByType item={item} {...position} />
    </RenderErrorBoundary>
  );
}

function ItemViewByType({ item, ...position }: ItemViewPosition & { item: LearningItem }) {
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
