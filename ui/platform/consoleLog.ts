// The program's own console lines start with its name, so they stand out among the browser engine's.
const LOG_PREFIX = '[TAVORI Zirer]';

/** The leading text of a console line of the program: `text` marked as the program's own. */
export function logLabel(text: string): string {
  return `${LOG_PREFIX} ${text}`;
}
