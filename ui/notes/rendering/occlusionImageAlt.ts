import { markdownToPlainText } from './plainText';

/** The occlusion image's text alternative: the note's prompt as one line, else the image's file name. */
export function occlusionImageAlt(prompt: string, imageName: string): string {
  return markdownToPlainText(prompt).trim() || imageName;
}
