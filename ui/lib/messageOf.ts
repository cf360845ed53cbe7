/**
 * The text a failure carries for the user: an error's message, or the plain string a host command
 * rejects with; null when it carries none. With `hostText: false` only the page's own errors count,
 * for callers whose general text says more than a host message would.
 */
export function messageOf(failure: unknown, { hostText = true }: { hostText?: boolean } = {}): string | null {
  if (failure instanceof Error) return failure.message === '' ? null : failure.message;
  if (hostText && typeof failure === 'string' && failure !== '') return failure;
  return null;
}
