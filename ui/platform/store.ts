import { invoke } from './invoke';

// A JSON file of keys and values kept by the host, written on save.
export class Store {
  private constructor(readonly path: string) {}

  static async load(path: string, options: { autoSave?: boolean } = {}): Promise<Store> {
    await invoke('plugin:store|load', { path, autoSave: options.autoSave ?? false });
    return new Store(path);
  }

  async get<T>(key: string): Promise<T | undefined> {
    const value = await invoke<T | null>('plugin:store|get', { path: this.path, key });
    return value === null ? undefined : value;
  }

  async set(key: string, value: unknown): Promise<void> {
    await invoke('plugin:store|set', { path: this.path, key, value });
  }

  delete(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|delete', { path: this.path, key });
  }

  has(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|has', { path: this.path, key });
  }

  async save(): Promise<void> {
    await invoke('plugin:store|save', { path: this.path });
  }
}
