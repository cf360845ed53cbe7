// The faces formulas are drawn with. The style sheet loads a face only once some text needs it and keeps
// that text invisible meanwhile, so the first formula after a start showed blank; loaded at the start, a
// formula shows on its first render.
const MATH_FACES = [
  '1em KaTeX_Main',
  'italic 1em KaTeX_Main',
  'bold 1em KaTeX_Main',
  'italic 1em KaTeX_Math',
  '1em KaTeX_AMS',
  '1em KaTeX_Size1',
  '1em KaTeX_Size2',
  '1em KaTeX_Size3',
  '1em KaTeX_Size4',
];

export async function loadMathFonts(): Promise<void> {
  // A face that fails to load falls back as it would have anyway.
  await Promise.all(MATH_FACES.map((face) => document.fonts.load(face).catch(() => [])));
}
