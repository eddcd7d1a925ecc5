// Request handlers of the gateway, by method name.
export function createMethods() {
  return {};
}
