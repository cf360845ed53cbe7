// Image paths come from database rows and backups. Only a plain relative path may reach the file
// system, so a crafted row cannot read or remove a file outside the image folders' parent.
export function isSafeRelativeImagePath(relativePath: string): boolean {
  if (relativePath === '' || relativePath.startsWith('/')) return false;
  if (relativePath.includes('\\') || relativePath.includes(':')) return false;
  // eslint-disable-next-line no-control-regex -- control characters are what it rejects
  if (/[\u0000-\u001f\u007f]/.test(relativePath)) return false;
  return relativePath.split('/').every((part) => part !== '' && part !== '.' && part !== '..');
}

export function assertSafeRelativeImagePath(relativePath: string): void {
  if (!isSafeRelativeImagePath(relativePath)) throw new Error(`Unsafe image path: ${relativePath}`);
}
