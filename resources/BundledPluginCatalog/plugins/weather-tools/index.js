// Weather tools for Orvane agents.
export const id = "weather-tools";

export function register(api) {
  api.registerTool?.({ name: "weather.current", description: "Current conditions at a place" });
  api.registerTool?.({ name: "weather.forecast", description: "Forecast for the next five days" });
}
