// The English block of an area must carry exactly the keys of its German block.
export type TextsOf<GermanBlock> = { readonly [Key in keyof GermanBlock]: string };
