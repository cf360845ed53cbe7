import type { CardRecord } from './noteCommands';

export interface CreatedNote<Content> {
  records: CardRecord[];
  content: Content;
}
