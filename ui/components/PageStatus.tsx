import { AlertBox } from './AlertBox';

// The loading line and the error box the overview, learn and statistics pages share.

export function PageLoading({ text }: { text: string }) {
  return (
    <div className="flex min-h-full items-center justify-center p-8 text-sm text-muted-foreground" role="status">
      {text}
    </div>
  );
}

export function PageError({ text }: { text: string }) {
  return (
    <div className="p-8">
      <AlertBox size="page">{text}</AlertBox>
    </div>
  );
}
