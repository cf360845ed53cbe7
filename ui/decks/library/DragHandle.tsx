import { GripVertical } from 'lucide-react';
import type { DragEvent } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';

interface DragHandleProps {
  disabled: boolean;
  title: string;
  testId: string;
  className?: string;
  onDragStart: (event: DragEvent<HTMLElement>) => void;
  onDragEnd: () => void;
}

// The grip that starts dragging a deck or a subject area.
export function DragHandle({ disabled, title, testId, className, onDragStart, onDragEnd }: DragHandleProps) {
  return (
    <span
      draggable={!disabled}
      onDragStart={onDragStart}
      onDragEnd={onDragEnd}
      title={title}
      data-testid={testId}
      className={mergeClassNames(
        'shrink-0 rounded text-muted-foreground',
        disabled ? 'cursor-not-allowed opacity-40' : 'cursor-grab hover:text-foreground active:cursor-grabbing',
        className,
      )}
    >
      <GripVertical className="size-4" aria-hidden="true" />
    </span>
  );
}
