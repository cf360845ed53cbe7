export type JsonObject = Record<string, unknown>;

/** An object in the JSON sense: arrays and null are not objects. */
export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
