/**
 * The page's own failures are errors with a message meant for the user; a host command rejects
 * with plain text, which gets the general text instead.
 */
export function saveErrorText(failure: unknown, generalText: string): string {
  return failure instanceof Error && failure.message !== '' ? failure.message : generalText;
}
