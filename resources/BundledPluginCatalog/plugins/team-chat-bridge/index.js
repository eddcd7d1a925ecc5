// A messaging channel for team chat rooms.
export const id = "team-chat-bridge";
export const channels = ["teamchat"];

export function register(api) {
  api.registerChannel?.({ id: "teamchat", label: "Team Chat" });
}
