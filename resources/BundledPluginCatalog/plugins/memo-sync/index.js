// Memory backed by Markdown notes.
export const id = "memo-sync";
export const kind = "memory";

export function register(api) {
  api.registerMemory?.({ name: "memo-sync" });
}
