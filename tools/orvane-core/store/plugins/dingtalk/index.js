// DingTalk channel of the stand-in's offline plugin store.
export const id = "dingtalk-connector";
export const channels = ["dingtalk"];
