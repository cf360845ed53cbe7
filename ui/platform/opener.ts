import { invoke } from './invoke';

// Shows a file or folder selected in the system's file manager.
export async function revealItemInDir(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { path });
}
