import { useEffect, useState } from 'react';

/** A picked file's temporary address, released when the file leaves the screen. */
export function usePendingImageUrl(file: File): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const created = URL.createObjectURL(file);
    setUrl(created);
    return () => URL.revokeObjectURL(created);
  }, [file]);
  return url;
}
