import { type ReactNode, isValidElement } from 'react';

/** The text of rendered children: strings and numbers as written, elements by their children, anything else empty. */
export function childrenText(children: ReactNode): string {
  if (typeof children === 'string' || typeof children === 'number') return String(children);
  if (Array.isArray(children)) return children.map(childrenText).join('');
  if (isValidElement<{ children?: ReactNode }>(children)) return childrenText(children.props.children);
  return '';
}

/** The lines of a code block; the line break that closes its last line does not start another. */
export function codeBlockLines(text: string): string[] {
  return text.replace(/\n$/, '').split('\n');
}
