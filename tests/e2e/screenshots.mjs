// Pictures of the views a journey walks, kept only when TZ_SHOTS names a folder to look at them later.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

const folder = process.env.TZ_SHOTS;

export async function shoot(page, name, options = {}) {
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: join(folder, `${name}.png`), ...options });
}
