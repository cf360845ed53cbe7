import { mergeClassNames } from '../../components/mergeClassNames';
import { usePickedFileUrl } from '../../lib/query/objectUrls';

export function PendingImage({ file, className }: { file: File; className?: string }) {
  const url = usePickedFileUrl(file);
  if (url === null) return <div className={mergeClassNames('h-24 w-32 animate-pulse rounded-lg border bg-muted', className)} />;
  return (
    <img
      src={url}
      alt={file.name}
      className={mergeClassNames('max-h-[18rem] max-w-full rounded-lg border object-contain', className)}
    />
  );
}

/** Picked images as the study view will show them once stored. */
export function PendingImageStrip({ files }: { files: readonly File[] }) {
  if (files.length === 0) return null;
  return (
    <div className="mt-4 flex flex-wrap items-center justify-center gap-3">
      {files.map((file, index) => (
        <PendingImage key={`${index}:${file.name}`} file={file} />
      ))}
    </div>
  );
}
