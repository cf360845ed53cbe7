import { describe, expect, it } from 'vitest';
import { acceptedImageFiles } from './acceptedImageFiles';

const file = (name: string, type: string) => new File([new Uint8Array([1])], name, { type });

describe('acceptedImageFiles', () => {
  it('keeps PNG, JPEG and WebP in their order and drops everything else', () => {
    const picked = [
      file('a.png', 'image/png'),
      file('doc.pdf', 'application/pdf'),
      file('b.jpg', 'image/jpeg'),
      file('anim.gif', 'image/gif'),
      file('untyped.png', ''),
      file('c.webp', 'image/webp'),
    ];
    expect(acceptedImageFiles(picked).map((kept) => kept.name)).toEqual(['a.png', 'b.jpg', 'c.webp']);
  });
});
