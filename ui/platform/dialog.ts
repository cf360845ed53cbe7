import { invoke } from './invoke';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  recursive?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = 'info' | 'warning' | 'error';
export type MessageButtons = 'Ok' | 'OkCancel';

// The picked path, or null when the user cancelled. A picked folder or file becomes reachable for fs.
export function open(options: OpenDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|open', {
    title: options.title ?? '',
    directory: options.directory ?? false,
    multiple: options.multiple ?? false,
    recursive: options.recursive ?? false,
    ...(options.defaultPath ? { defaultPath: options.defaultPath } : {}),
    filters: options.filters ?? [],
  });
}

export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', {
    title: options.title ?? '',
    ...(options.defaultPath ? { defaultPath: options.defaultPath } : {}),
    filters: options.filters ?? [],
  });
}

// True when OK was chosen.
export function message(
  text: string,
  options: { title?: string; kind?: MessageKind; buttons?: MessageButtons } = {},
): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|message', {
    message: text,
    title: options.title ?? '',
    kind: options.kind ?? 'info',
    buttons: options.buttons ?? 'Ok',
  });
}
