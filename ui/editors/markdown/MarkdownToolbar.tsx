import { Menu } from '@base-ui/react/menu';
import { Popover } from '@base-ui/react/popover';
import { Toolbar } from '@base-ui/react/toolbar';
import { Bold, Code, Heading2, Italic, Link, List, ListOrdered, Quote, Redo2, Strikethrough, Table, Undo2 } from 'lucide-react';
import { Fragment, type MouseEvent, type ReactElement, type ReactNode, type RefObject, useEffect, useRef, useState } from 'react';
import { Button, buttonVariants } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import { type TranslationKey, useI18n } from '../../i18n';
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

type Command = {
  [Key in keyof MarkdownToolbarProps]-?: MarkdownToolbarProps[Key] extends () => void ? Key : never;
}[keyof MarkdownToolbarProps];

interface ToolLook {
  title: TranslationKey;
  icon: ReactNode;
  /** A separator goes before the first button of a group. */
  startsGroup?: boolean;
}

/** A button of the toolbar: it runs a command or opens the formula menu or the table form. */
type Tool =
  | (ToolLook & { kind: 'command'; run: Command; enabledWhen?: 'canUndo' | 'canRedo' })
  | (ToolLook & { kind: 'formula' })
  | (ToolLook & { kind: 'table' });

// The buttons in their order; 'custom' is the place of the editor's own action, where it has one.
const TOOLS: readonly (Tool | 'custom')[] = [
  { kind: 'command', title: 'markdown.undo', icon: <Undo2 />, run: 'onUndo', enabledWhen: 'canUndo' },
  { kind: 'command', title: 'markdown.redo', icon: <Redo2 />, run: 'onRedo', enabledWhen: 'canRedo' },
  { kind: 'command', title: 'markdown.bold', icon: <Bold />, run: 'onBold', startsGroup: true },
  { kind: 'command', title: 'markdown.italic', icon: <Italic />, run: 'onItalic' },
  { kind: 'command', title: 'markdown.strike', icon: <Strikethrough />, run: 'onStrike' },
  { kind: 'command', title: 'markdown.heading', icon: <Heading2 />, run: 'onHeading', startsGroup: true },
  { kind: 'command', title: 'markdown.bulletList', icon: <List />, run: 'onBulletList' },
  { kind: 'command', title: 'markdown.orderedList', icon: <ListOrdered />, run: 'onOrderedList' },
  { kind: 'command', title: 'markdown.quote', icon: <Quote />, run: 'onQuote' },
  { kind: 'command', title: 'markdown.code', icon: <Code />, run: 'onCode', startsGroup: true },
  { kind: 'command', title: 'markdown.link', icon: <Link />, run: 'onLink' },
  { kind: 'formula', title: 'markdown.math', icon: <span className="text-base leading-none">∑</span> },
  'custom',
  { kind: 'table', title: 'markdown.table', icon: <Table /> },
];

// Pressing a toolbar button must not take the selection away from the text area.
const keepSelection = (event: MouseEvent) => event.preventDefault();

// A disabled button stays in the arrow-key order, so it is disabled by attribute, not natively.
const toolClass = mergeClassNames(
  buttonVariants({ variant: 'ghost', size: 'icon-sm' }),
  'data-disabled:pointer-events-none data-disabled:opacity-50',
);

function Separator() {
  return <span aria-hidden="true" className="mx-1 h-5 w-px bg-border" />;
}

export function MarkdownToolbar(props: MarkdownToolbarProps) {
  const { t } = useI18n();
  // The open menu and form are placed in the toolbar, so they scroll and clip with the editor.
  const toolbar = useRef<HTMLDivElement>(null);

  const tool = (entry: Tool) => {
    const title = t(entry.title);
    const buttonProps = {
      'data-slot': 'button',
      title,
      'aria-label': title,
      className: toolClass,
      onMouseDown: keepSelection,
      children: entry.icon,
    };
    if (entry.kind === 'formula') {
      return (
        <FormulaMenu
          trigger={<Toolbar.Button {...buttonProps} />}
          label={title}
          toolbar={toolbar}
          onInline={props.onInlineFormula}
          onDisplay={props.onDisplayFormula}
        />
      );
    }
    if (entry.kind === 'table') {
      return (
        <TablePopover
          trigger={(open) => <Toolbar.Button aria-pressed={open} {...buttonProps} />}
          title={title}
          toolbar={toolbar}
          onInsert={props.onTable}
        />
      );
    }
    const enabled = entry.enabledWhen === undefined || props[entry.enabledWhen];
    return <Toolbar.Button {...buttonProps} disabled={!enabled} onClick={props[entry.run]} />;
  };

  const customAction = (action: ToolbarCustomAction) => (
    <>
      <Separator />
      <Toolbar.Button
        data-slot="button"
        className={buttonVariants({ variant: 'ghost', size: 'sm' })}
        title={action.title}
        onMouseDown={keepSelection}
        onClick={action.onRun}
      >
        <span className="font-mono text-xs">[...]</span>
        {action.label}
      </Toolbar.Button>
    </>
  );

  return (
    <Toolbar.Root ref={toolbar} className="relative flex flex-wrap items-center gap-0.5 border-b border-border px-1.5 py-1">
      {TOOLS.map((entry) =>
        entry === 'custom' ? (
          <Fragment key="custom">{props.customAction && customAction(props.customAction)}</Fragment>
        ) : (
          <Fragment key={entry.title}>
            {entry.startsGroup && <Separator />}
            {tool(entry)}
          </Fragment>
        ),
      )}
    </Toolbar.Root>
  );
}

// Just below the toolbar, 4 px in from its right edge, where the panels have always been; they neither
// flip nor shift when room runs out.
const positionerProps = {
  side: 'bottom',
  align: 'end',
  sideOffset: 3,
  alignOffset: 4,
  collisionAvoidance: { side: 'none', align: 'none' },
  className: 'z-20',
} as const;

const panelClass = 'rounded-lg border border-border bg-popover p-1.5 text-popover-foreground shadow-lg outline-none';

function FormulaMenu({
  trigger,
  label,
  toolbar,
  onInline,
  onDisplay,
}: {
  trigger: ReactElement;
  label: string;
  toolbar: RefObject<HTMLDivElement | null>;
  onInline: () => void;
  onDisplay: () => void;
}) {
  // A chosen entry hands the focus to the text area; only a dismissed menu gives it back to its button.
  const entryChosen = useRef(false);
  return (
    <Menu.Root modal={false} onOpenChange={(_open, details) => (entryChosen.current = details.reason === 'item-press')}>
      <Menu.Trigger render={trigger} />
      <Menu.Portal container={toolbar}>
        <Menu.Positioner anchor={toolbar} {...positionerProps}>
          <Menu.Popup className={`${panelClass} w-64`} aria-label={label} finalFocus={() => !entryChosen.current}>
            <FormulaEntries onInline={onInline} onDisplay={onDisplay} />
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}

function FormulaEntries({ onInline, onDisplay }: { onInline: () => void; onDisplay: () => void }) {
  const { t } = useI18n();
  const first = useRef<HTMLDivElement>(null);
  // Opened, also by a click, the menu holds the focus on its first entry; the text area keeps its selection meanwhile.
  useEffect(() => {
    first.current?.focus({ preventScroll: true });
  }, []);

  const entry = (entryLabel: string, hint: string, onClick: () => void, ref?: RefObject<HTMLDivElement | null>) => (
    <Menu.Item
      ref={ref}
      className="flex w-full flex-col items-start rounded-md px-2.5 py-1.5 text-left outline-none hover:bg-muted focus-visible:bg-muted focus-visible:ring-2 focus-visible:ring-ring/50"
      onMouseDown={keepSelection}
      onClick={onClick}
    >
      <span className="text-sm font-medium">{entryLabel}</span>
      <span className="text-xs text-muted-foreground">{hint}</span>
    </Menu.Item>
  );
  return (
    <>
      {entry(t('markdown.mathInline'), t('markdown.mathInlineHint'), onInline, first)}
      {entry(t('markdown.mathBlock'), t('markdown.mathBlockHint'), onDisplay)}
    </>
  );
}

function TablePopover({
  trigger,
  title,
  toolbar,
  onInsert,
}: {
  trigger: (open: boolean) => ReactElement;
  title: string;
  toolbar: RefObject<HTMLDivElement | null>;
  onInsert: (rows: number, columns: number) => void;
}) {
  const [open, setOpen] = useState(false);
  // Opened by a click, the form leaves the focus in the text area, as every toolbar button does; opened
  // from the keyboard it takes the focus. Dismissed, it gives the focus back to its button if it held
  // it; inserting hands the focus to the text area.
  const [returnFocus, setReturnFocus] = useState(true);
  const changeOpen = (next: boolean) => {
    setReturnFocus(true);
    setOpen(next);
  };
  const insert = (rows: number, columns: number) => {
    setReturnFocus(false);
    setOpen(false);
    onInsert(rows, columns);
  };
  return (
    <Popover.Root open={open} onOpenChange={changeOpen}>
      <Popover.Trigger render={trigger(open)} />
      <Popover.Portal container={toolbar}>
        <Popover.Positioner anchor={toolbar} {...positionerProps}>
          <Popover.Popup
            className={`${panelClass} flex w-60 flex-col gap-2 p-3`}
            initialFocus={(openType) => openType === 'keyboard'}
            finalFocus={returnFocus}
          >
            <Popover.Title render={<p />} className="text-sm font-medium">
              {title}
            </Popover.Title>
            <TableForm title={title} onInsert={insert} />
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}

function TableForm({ title, onInsert }: { title: string; onInsert: (rows: number, columns: number) => void }) {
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
    <>
      <div className="flex gap-3">
        {numberField(t('markdown.rows'), rows, TABLE_MIN_ROWS, TABLE_MAX_ROWS, setRows)}
        {numberField(t('markdown.columns'), columns, TABLE_MIN_COLUMNS, TABLE_MAX_COLUMNS, setColumns)}
      </div>
      <Button type="button" size="sm" onMouseDown={keepSelection} onClick={() => onInsert(count(rows), count(columns))}>
        {title}
      </Button>
    </>
  );
}
