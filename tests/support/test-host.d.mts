// The types of test-host.mjs for the page's tests in TypeScript.
export interface TestHostFolders {
  root: string;
  home: string;
  config: string;
  data: string;
  cache: string;
  state: string;
}

export interface RunningTestHost {
  url: string;
  folders: TestHostFolders;
  appConfig: string;
  appData: string;
  appCache: string;
  kill(): Promise<void>;
  stop(): Promise<void>;
}

export const testHostPath: string;
export function findTestHost(): string;
export function startTestHost(executable?: string, options?: { root?: string; env?: Record<string, string> }): Promise<RunningTestHost>;
