// The loading line and the red error box the overview, learn and statistics pages share.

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
      <div role="alert" className="rounded-xl border border-danger/40 bg-danger/10 px-4 py-3 text-sm text-danger">
        {text}
      </div>
    </div>
  );
}
