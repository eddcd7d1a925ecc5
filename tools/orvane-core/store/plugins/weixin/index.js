// Weixin channel of the stand-in's offline plugin store.
export const id = "orvane-weixin";
export const channels = ["weixin"];
