export interface BasicContent {
  front: string;
  back: string;
}

export function normalizeBasicContent(front: string, back: string): BasicContent {
  return { front: front.trim(), back: back.trim() };
}
