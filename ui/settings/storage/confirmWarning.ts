import { dialog } from '../../platform';

// A move must be cancellable, so the warning offers OK and Cancel.
export async function confirmWarning(message: string, title: string): Promise<boolean> {
  return (await dialog.message(message, { title, kind: 'warning', buttons: 'OkCancel' })) === true;
}
