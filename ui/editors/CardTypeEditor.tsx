import { BasicCardEditor, TypedRecallEditor } from './basic/BasicCardEditor';
import { ClozeEditor } from './cloze/ClozeEditor';
import { ImageOcclusionEditor } from './imageOcclusion/ImageOcclusionEditor';
import { MultipleChoiceEditor } from './multipleChoice/MultipleChoiceEditor';
import { ReverseEditor } from './reverse/ReverseEditor';
import type { TypeEditorProps } from './typeEditorProps';

export interface CardTypeEditorProps extends TypeEditorProps {
  type: string;
}

/** The editor of the type; a value outside the six types gets the basic editor. */
export function CardTypeEditor({ type, ...props }: CardTypeEditorProps) {
  switch (type) {
    case 'typed-recall':
      return <TypedRecallEditor {...props} />;
    case 'cloze':
      return <ClozeEditor {...props} />;
    case 'image-occlusion':
      return <ImageOcclusionEditor {...props} />;
    case 'reverse':
      return <ReverseEditor {...props} />;
    case 'multiple-choice':
      return <MultipleChoiceEditor {...props} />;
    default:
      return <BasicCardEditor {...props} />;
  }
}
