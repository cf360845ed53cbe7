import { useQuery, type Query } from '@tanstack/react-query';
import { readImageFile } from '../../data/imageFiles';
import { imageObjectUrl } from '../imageObjectUrl';

/** A read whose answer holds a temporary object address; it is released once no view shows the read. */
export interface HeldObjectUrl {
  url: string;
}

export function releaseHeldObjectUrl(query: Query): void {
  if (query.meta?.holdsObjectUrl !== true) return;
  const held = query.state.data as Partial<HeldObjectUrl> | undefined;
  if (typeof held?.url === 'string') URL.revokeObjectURL(held.url);
}

export interface ObjectUrlRead {
  url: string | null;
  loading: boolean;
  failed: boolean;
}

/** A stored image shown through a temporary address; views showing the same file share it. */
export function useStoredImageUrl(relativePath: string, mimeType: string, failureLog: string): ObjectUrlRead {
  const image = useQuery({
    queryKey: ['stored-image', relativePath, mimeType],
    queryFn: async (): Promise<HeldObjectUrl> => ({ url: imageObjectUrl(await readImageFile(relativePath), mimeType) }),
    staleTime: Infinity,
    meta: { failureLog, holdsObjectUrl: true },
  });
  return { url: image.data?.url ?? null, loading: image.isPending, failed: image.isError };
}

/**
 * A picked file's temporary address, released when the file leaves the screen. A file is known by what
 * the picker tells of it, so picking the same file twice shows one address.
 */
export function usePickedFileUrl(file: File | null): string | null {
  const picked = useQuery({
    queryKey: ['picked-file', file?.name, file?.size, file?.type, file?.lastModified],
    queryFn: (): HeldObjectUrl => ({ url: URL.createObjectURL(file as File) }),
    enabled: file !== null,
    staleTime: Infinity,
    meta: { holdsObjectUrl: true },
  });
  return file === null ? null : (picked.data?.url ?? null);
}
