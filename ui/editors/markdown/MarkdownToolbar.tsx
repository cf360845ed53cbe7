import { Bold, Code, Heading2, Italic, Link, List, ListOrdered, Quote, Redo2, Strikethrough, Table, Undo2 } from 'lucide-react';
import { type KeyboardEvent, type MouseEvent, type ReactNode, type RefObject, useEffect, useRef, useState } from 'react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';
import { TABLE_DEFAULT_SIZE, TABLE_MAX_COLUMNS, TABLE_MAX_ROWS, TABLE_MIN_COLUMNS, TABLE_MIN_ROWS } from './markdownTables';

export interface ToolbarCustomAction {
  title: string;
  label: string;
  onRun: () => void;
}

export interface MarkdownToolbarProps {
  canUndo: boolean;
  canRedo: boolean;
  onUndo: () => void;
  onRedo: () => void;
  onBold: () => void;
  onItalic: () => void;
  onStrike: () => void;
  onHeading: () => void;
  onBulletList: () => void;
  onOrderedList: () => void;
  onQuote: () => void;
  onCode: () => void;
  onLink: () => void;
  onInlineFormula: () => void;
  onDisplayFormula: () => void;
  customAction?: ToolbarCustomAction;
  onTable: (rows: number, columns: number) => void;
}

// Pressing a toolbar button must not take the selection away from the text area.
const keepSelection = (event: MouseEvent) => event.preventDefault();

function ToolButton({
  title,
  onClick,
  disabled,
  children,
  pressed,
  menuOpen,
  buttonRef,
}: {
  title: string;
  onClick: () => void;
  disabled?: boolean;
  children: ReactNode;
  pressed?: boolean;
  /** Set for a button that opens a menu: whether it is open. */
  menuOpen?: boolean;
  buttonRef?: RefObject<HTMLButtonElement | null>;
}) {
  return (
    <Button
      ref={buttonRef}
      type="button"
      variant="ghost"
      size="icon-sm"
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      aria-haspopup={menuOpen === undefined ? undefined : 'menu'}
      aria-expanded={menuOpen}
      disabled={disabled}
      onMouseDown={keepSelection}
      onClick={onClick}
    >
      {children}
    </Button>
  );
}

function Separator() {
  return <span aria-hidden="true" className="mx-1 h-5 w-px bg-border" />;
}

type OpenPanel = 'formula' | 'table' | null;

export function MarkdownToolbar(props: MarkdownToolbarProps) {
  const { t } = useI18n();
  const [openPanel, setOpenPanel] = useState<OpenPanel>(null);
  const formulaButton = useRef<HTMLButtonElement>(null);
  const toggle = (panel: Exclude<OpenPanel, null>) => setOpenPanel((open) => (open === panel ? null : panel));
  const runAndClose = (run: () => void) => {
    setOpenPanel(null);
    run();
  };

  return (
    <div className="relative flex flex-wrap items-center gap-0.5 border-b border-border px-1.5 py-1" role="toolbar">
      <ToolButton title={t('markdown.undo')} onClick={props.onUndo} disabled={!props.canUndo}>
        <Undo2 />
      </ToolButton>
      <ToolButton title={t('markdown.redo')} onClick={props.onRedo} disabled={!props.canRedo}>
        <Redo2 />
      </ToolButton>
      <Separator />
      <ToolButton title={t('markdown.bold')} onClick={props.onBold}>
        <Bold />
      </ToolButton>
      <ToolButton title={t('markdown.italic')} onClick={props.onItalic}>
        <Italic />
      </ToolButton>
      <ToolButton title={t('markdown.strike')} onClick={props.onStrike}>
        <Strikethrough />
      </ToolButton>
      <Separator />
      <ToolButton title={t('markdown.heading')} onClick={props.onHeading}>
        <Heading2 />
      </ToolButton>
      <ToolButton title={t('markdown.bulletList')} onClick={props.onBulletList}>
        <List />
      </ToolButton>
      <ToolButton title={t('markdown.orderedList')} onClick={props.onOrderedList}>
        <ListOrdered />
      </ToolButton>
      <ToolButton title={t('markdown.quote')} onClick={props.onQuote}>
        <Quote />
      </ToolButton>
      <Separator />
      <ToolButton title={t('markdown.code')} onClick={props.onCode}>
        <Code />
      </ToolButton>
      <ToolButton title={t('markdown.link')} onClick={props.onLink}>
        <Link />
      </ToolButton>
      <ToolButton
        title={t('markdown.math')}
        onClick={() => toggle('formula')}
        menuOpen={openPanel === 'formula'}
        buttonRef={formulaButton}
      >
        <span className="text-base leading-none">∑</span>
      </ToolButton>
      {props.customAction && (
        <>
          <Separator />
          <Button
            type="button"
            variant="ghost"
            size="sm"
            title={props.customAction.title}
            onMouseDown={keepSelection}
            onClick={props.customAction.onRun}
          >
            <span className="font-mono text-xs">[...]</span>
            {props.customAction.label}
          </Button>
        </>
      )}
      <ToolButton title={t('markdown.table')} onClick={() => toggle('table')} pressed={openPanel === 'table'}>
        <Table />
      </ToolButton>

      {openPanel === 'formula' && (
        <FormulaMenu
          label={t('markdown.math')}
          onInline={() => runAndClose(props.onInlineFormula)}
          onDisplay={() => runAndClose(props.onDisplayFormula)}
          onDismiss={() => {
            setOpenPanel(null);
            formulaButton.current?.focus();
          }}
        />
      )}
      {openPanel === 'table' && <TableForm onInsert={(rows, columns) => runAndClose(() => props.onTable(rows, columns))} />}
    </div>
  );
}

const panelClass =
  'absolute top-full right-1 z-20 mt-1 rounded-lg border border-border bg-popover p-1.5 text-popover-foreground shadow-lg';

const MENU_KEYS: Record<string, (index: number, count: number) => number> = {
  ArrowDown: (index, count) => (index + 1) % count,
  ArrowUp: (index, count) => (index - 1 + count) % count,
  Home: () => 0,
  End: (_index, count) => count - 1,
};

function FormulaMenu({
  label,
  onInline,
  onDisplay,
  onDismiss,
}: {
  label: string;
  onInline: () => void;
  onDisplay: () => void;
  onDismiss: () => void;
}) {
  const { t } = useI18n();
  const menu = useRef<HTMLDivElement>(null);
  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];

  // Opened, the menu holds the focus on its first entry; the text area keeps its selection meanwhile.
  useEffect(() => {
    items()[0]?.focus({ preventScroll: true });
  }, []);

  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      // Closes the menu only, not the dialog around the editor.
      event.preventDefault();
      event.stopPropagation();
      onDismiss();
      return;
    }
    const move = MENU_KEYS[event.key];
    if (!move) return;
    event.preventDefault();
    const entries = items();
    const index = entries.indexOf(document.activeElement as HTMLElement);
    entries[move(index, entries.length)]?.focus();
  };

  const entry = (entryLabel: string, hint: string, onClick: () => void) => (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      className="flex w-full flex-col items-start rounded-md px-2.5 py-1.5 text-left outline-none hover:bg-muted focus-visible:bg-muted focus-visible:ring-2 focus-visible:ring-ring/50"
      onMouseDown={keepSelection}
      onClick={onClick}
    >
      <span className="text-sm font-medium">{entryLabel}</span>
      <span className="text-xs text-muted-foreground">{hint}</span>
    </button>
  );
  return (
    <div ref={menu} className={`${panelClass} w-64`} role="menu" aria-label={label} onKeyDown={keyDown}>
      {entry(t('markdown.mathInline'), t('markdown.mathInlineHint'), onInline)}
      {entry(t('markdown.mathBlock'), t('markdown.mathBlockHint'), onDisplay)}
    </div>
  );
}

function TableForm({ onInsert }: { onInsert: (rows: number, columns: number) => void }) {
  const { t } = useI18n();
  const [rows, setRows] = useState(String(TABLE_DEFAULT_SIZE));
  const [columns, setColumns] = useState(String(TABLE_DEFAULT_SIZE));
  // An emptied field counts as 0; the table builder clamps it.
  const count = (raw: string) => (raw.trim() === '' ? 0 : Number(raw));
  const numberField = (label: string, value: string, min: number, max: number, onChange: (value: string) => void) => (
    <label className="flex flex-col gap-1 text-xs text-muted-foreground">
      {label}
      <input
        type="number"
        min={min}
        max={max}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="h-8 w-20 rounded-md border border-input bg-background px-2 text-sm text-foreground"
      />
    </label>
  );
  return (
    <div className={`${panelClass} flex w-60 flex-col gap-2 p-3`}>
      <p className="text-sm font-medium">{t('markdown.table')}</p>
      <div className="flex gap-3">
        {numberField(t('markdown.rows'), rows, TABLE_MIN_ROWS, TABLE_MAX_ROWS, setRows)}
        {numberField(t('markdown.columns'), columns, TABLE_MIN_COLUMNS, TABLE_MAX_COLUMNS, setColumns)}
      </div>
      <Button type="button" size="sm" onMouseDown={keepSelection} onClick={() => onInsert(count(rows), count(columns))}>
        {t('markdown.table')}
      </Button>
    </div>
  );
}
