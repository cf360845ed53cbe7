// Exits 0 once the virtual display shows the page's text: pixels far brighter than anything the
// window's dark background or an empty display has. Waits up to the given seconds (default 120).
import { setTimeout as sleep } from 'node:timers/promises';
import { captureScreen } from './screen.mjs';

const BRIGHT = 128;
const ENOUGH = 500;

function brightPixels(screen) {
  let bright = 0;
  for (let y = 0; y < screen.height; y += 1) {
    for (let x = 0; x < screen.width; x += 1) {
      if (Math.max(...screen.at(x, y)) > BRIGHT) bright += 1;
    }
  }
  return bright;
}

const limit = Number(process.argv[2] ?? 120) * 1000;
const deadline = Date.now() + limit;
let seen = 0;
while (Date.now() < deadline) {
  seen = brightPixels(captureScreen());
  if (seen >= ENOUGH) {
    console.log(`the display shows the page: ${seen} bright pixels`);
    process.exit(0);
  }
  await sleep(500);
}
console.error(`the window shows no text after ${limit / 1000} s: ${seen} bright pixels on the display`);
process.exit(1);
