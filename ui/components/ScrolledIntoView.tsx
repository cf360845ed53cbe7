import { type ComponentProps, useEffect, useRef } from 'react';

/** A block that scrolls itself into view when it appears, for news that would land below the fold. */
export function ScrolledIntoView(props: ComponentProps<'div'>) {
  const element = useRef<HTMLDivElement>(null);
  useEffect(() => {
    element.current?.scrollIntoView({ block: 'nearest' });
  }, []);
  return <div ref={element} {...props} />;
}
