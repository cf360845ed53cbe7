// The page's only door to the host: every request is a POST to /__ipc/<name> on the page's own origin.
// A failure rejects with the host's message as a plain string.

export type InvokeArgs = Record<string, unknown>;

function ipcUrl(name: string): string {
  return `/__ipc/${encodeURIComponent(name)}`;
}

async function failure(response: Response): Promise<string> {
  try {
    return await response.text();
  } catch {
    return `request failed with status ${response.status}`;
  }
}

async function send(name: string, init: RequestInit): Promise<Response> {
  let response: Response;
  try {
    response = await fetch(ipcUrl(name), { method: 'POST', ...init });
  } catch (error) {
    throw String(error instanceof Error ? error.message : error);
  }
  if (!response.ok) throw await failure(response);
  return response;
}

export async function invoke<T = unknown>(name: string, args: InvokeArgs = {}): Promise<T> {
  const response = await send(name, {
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  return (text === '' ? null : JSON.parse(text)) as T;
}

// For answers that are raw bytes.
export async function invokeForBytes(name: string, args: InvokeArgs = {}): Promise<Uint8Array> {
  const response = await send(name, {
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  return new Uint8Array(await response.arrayBuffer());
}

// For requests that carry raw bytes; the arguments travel in a header.
export async function invokeWithBytes<T = unknown>(name: string, args: InvokeArgs, bytes: Uint8Array): Promise<T> {
  const response = await send(name, {
    headers: {
      'Content-Type': 'application/octet-stream',
      'X-Ipc-Args': encodeURIComponent(JSON.stringify(args)),
    },
    body: bytes as BodyInit,
  });
  const text = await response.text();
  return (text === '' ? null : JSON.parse(text)) as T;
}
