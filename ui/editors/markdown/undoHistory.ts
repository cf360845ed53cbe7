export const UNDO_HISTORY_LIMIT = 100;
export const TYPING_COALESCE_MS = 800;

export interface BurstTimer {
  start: (callback: () => void, delayMs: number) => unknown;
  stop: (handle: unknown) => void;
}

const windowTimer: BurstTimer = {
  start: (callback, delayMs) => setTimeout(callback, delayMs),
  stop: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Whole-text undo and redo stacks. Keystrokes with pauses shorter than the coalescing delay form
 * one step; every command is a step of its own.
 */
export class UndoHistory {
  private past: string[] = [];
  private future: string[] = [];
  private burstHandle: unknown = null;
  private current: string;
  // Texts sent out that the caller has not passed back yet (renders may lag behind fast input).
  private unconfirmed: string[] = [];

  constructor(
    value: string,
    private send: (text: string) => void,
    private readonly timer: BurstTimer = windowTimer,
  ) {
    this.current = value;
  }

  // The owner's callback of the latest render.
  sendTo(send: (text: string) => void): void {
    this.send = send;
  }

  get canUndo(): boolean {
    return this.past.length > 0;
  }

  get canRedo(): boolean {
    return this.future.length > 0;
  }

  /**
   * The caller's value on every render. A value the editor did not send (a type switch, a reset)
   * starts a new history.
   */
  observe(value: string): void {
    const sentAt = this.unconfirmed.lastIndexOf(value);
    if (sentAt >= 0) {
      this.unconfirmed = this.unconfirmed.slice(sentAt + 1);
      if (this.unconfirmed.length === 0) this.current = value;
      return;
    }
    if (value === this.current && this.unconfirmed.length === 0) return;
    this.past = [];
    this.future = [];
    this.unconfirmed = [];
    this.endBurst();
    this.current = value;
  }

  commitCommand(text: string): void {
    if (text === this.current) return;
    this.endBurst();
    this.pushPast(this.current);
    this.future = [];
    this.emit(text);
  }

  commitTyping(text: string): void {
    if (this.burstHandle === null) {
      this.pushPast(this.current);
      this.future = [];
    } else {
      this.timer.stop(this.burstHandle);
    }
    this.burstHandle = this.timer.start(() => {
      this.burstHandle = null;
    }, TYPING_COALESCE_MS);
    this.emit(text);
  }

  undo(): string | null {
    this.endBurst();
    const restored = this.past.pop();
    if (restored === undefined) return null;
    this.future.push(this.current);
    this.emit(restored);
    return restored;
  }

  redo(): string | null {
    this.endBurst();
    const restored = this.future.pop();
    if (restored === undefined) return null;
    this.pushPast(this.current);
    this.emit(restored);
    return restored;
  }

  endBurst(): void {
    if (this.burstHandle === null) return;
    this.timer.stop(this.burstHandle);
    this.burstHandle = null;
  }

  private pushPast(text: string): void {
    if (this.past.at(-1) === text) return;
    this.past.push(text);
    if (this.past.length > UNDO_HISTORY_LIMIT) this.past.shift();
  }

  private emit(text: string): void {
    this.current = text;
    this.unconfirmed.push(text);
    if (this.unconfirmed.length > UNDO_HISTORY_LIMIT) this.unconfirmed.shift();
    this.send(text);
  }
}
