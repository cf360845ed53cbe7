import { Dialog } from '@base-ui/react/dialog';
import { X } from 'lucide-react';
import { type ComponentProps, type ReactNode, useEffect, useRef, useState } from 'react';
import { Button } from './Button';
import { keepTabInside } from './focusCycle';
import { mergeClassNames } from './mergeClassNames';
import { useI18n } from '../i18n';

type PopupProps = Omit<ComponentProps<typeof Dialog.Popup>, 'className' | 'children' | 'render'>;

export interface ModalFrameProps extends PopupProps {
  open: boolean;
  onClose: () => void;
  /** Escape leaves the dialog open while this holds, as its disabled close buttons do. */
  closeDisabled?: boolean;
  /** The dialog answers Escape with its own key handling. */
  ownEscape?: boolean;
  /** "top" keeps the dialog's top edge in place while its content grows, instead of centring it anew. */
  placement?: 'center' | 'top';
  className?: string;
  children: ReactNode;
}

/**
 * The one modal frame of the program: a dimmed backdrop over the window, focus kept inside while
 * open and given back to the opener on close, the page behind hidden from assistive technology.
 * A click on the backdrop closes nothing, so typed input is never lost by a stray click.
 */
export function ModalFrame({ open, ...props }: ModalFrameProps) {
  return open ? <OpenModalFrame {...props} /> : null;
}

function focusedElement(): HTMLElement | null {
  return document.activeElement instanceof HTMLElement && document.activeElement !== document.body
    ? document.activeElement
    : null;
}

function OpenModalFrame({
  onClose,
  closeDisabled = false,
  ownEscape = false,
  placement = 'center',
  className,
  children,
  ...popupProps
}: Omit<ModalFrameProps, 'open'>) {
  // Read while rendering, before a field inside takes the focus: the control that opened the dialog.
  const [opener] = useState(focusedElement);
  const popup = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const keyDown = (event: KeyboardEvent) => {
      const frames = document.querySelectorAll('[data-modal-frame]');
      // Only the frame opened last answers; the one below it is behind it.
      if (popup.current && frames[frames.length - 1] === popup.current) keepTabInside(event, popup.current);
    };
    document.addEventListener('keydown', keyDown);
    return () => document.removeEventListener('keydown', keyDown);
  }, []);

  const changeOpen = (next: boolean, details: Dialog.Root.ChangeEventDetails) => {
    if (next) return;
    if (details.reason === 'escape-key' && (ownEscape || closeDisabled)) {
      details.allowPropagation();
      return;
    }
    onClose();
  };

  return (
    <Dialog.Root open onOpenChange={changeOpen} disablePointerDismissal>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/60 backdrop-blur-sm" />
        <Dialog.Viewport
          className={mergeClassNames(
            'fixed inset-0 z-50 flex justify-center p-4',
            placement === 'top' ? 'items-start pt-[4vh]' : 'items-center',
          )}
        >
          <Dialog.Popup
            className={mergeClassNames(
              'flex max-h-[calc(100vh-2rem)] w-full max-w-lg flex-col overflow-hidden rounded-2xl border bg-popover text-popover-foreground shadow-2xl outline-none',
              placement === 'top' && 'max-h-[calc(96vh-1rem)]',
              className,
            )}
            finalFocus={() => (opener?.isConnected ? opener : true)}
            {...popupProps}
            ref={popup}
            data-modal-frame=""
          >
            {children}
          </Dialog.Popup>
        </Dialog.Viewport>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export interface ModalHeaderProps {
  title: ReactNode;
  hint?: ReactNode;
  closeDisabled?: boolean;
  onClose: () => void;
  className?: string;
  /** Controls placed between the title and the close button. */
  children?: ReactNode;
}

/**
 * Title, optional hint and the close button; the title names the dialog, the hint describes it. The close
 * button has a name of its own, so that it is not heard as a second copy of a footer button.
 */
export function ModalHeader({ title, hint, closeDisabled, onClose, className, children }: ModalHeaderProps) {
  const { t } = useI18n();
  const closeLabel = t('common.close');
  return (
    <header className={mergeClassNames('flex items-start gap-4 border-b px-6 py-4', className)}>
      <div className="min-w-0 flex-1">
        <Dialog.Title className="text-lg font-semibold tracking-tight">{title}</Dialog.Title>
        {hint && <Dialog.Description className="mt-1 text-sm text-muted-foreground">{hint}</Dialog.Description>}
      </div>
      {children}
      <Button
        type="button"
        variant="ghost"
        size="icon-sm"
        aria-label={closeLabel}
        title={closeLabel}
        disabled={closeDisabled}
        onClick={onClose}
      >
        <X aria-hidden="true" />
      </Button>
    </header>
  );
}
