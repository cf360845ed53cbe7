import { Component, type ErrorInfo, type ReactNode } from 'react';

export interface RenderErrorBoundaryProps {
  // Drawn in place of the children once one of them failed to render.
  fallback: (error: unknown) => ReactNode;
  // Written to the console with the error.
  logLabel: string;
  children?: ReactNode;
}

interface RenderErrorBoundaryState {
  failed: boolean;
  error: unknown;
}

/** Keeps a render error inside the part that failed; give it a new `key` to try that part again. */
export class RenderErrorBoundary extends Component<RenderErrorBoundaryProps, RenderErrorBoundaryState> {
  override state: RenderErrorBoundaryState = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): RenderErrorBoundaryState {
    return { failed: true, error };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(this.props.logLabel, error, info.componentStack);
  }

  override render(): ReactNode {
    return this.state.failed ? this.props.fallback(this.state.error) : this.props.children;
  }
}

/** The message of whatever was thrown, for showing it to the user. */
export function renderErrorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}
