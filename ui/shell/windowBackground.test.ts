import { describe, expect, it } from 'vitest';
import { statedValues } from '../platform/testing/repositoryFiles';

const [windowBackground] = statedValues('src/shell/gtk/window_background.h', /kWindowBackground = "(#[0-9a-f]{6})"/);

describe('the window background', () => {
  it('is stated once by the host', () => {
    expect(windowBackground).toMatch(/^#[0-9a-f]{6}$/);
  });

  it.each([
    ['the page', 'ui/index.html', /--tavori-window-background: (#[0-9a-f]{6})/],
    ['the placeholder page', 'tools/placeholder-page/index.html', /background:(#[0-9a-f]{6})/],
  ])('is the start-up colour of %s', (_, path, pattern) => {
    expect(statedValues(path, pattern)).toEqual([windowBackground]);
  });
});
