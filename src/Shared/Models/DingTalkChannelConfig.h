#pragma once

#include <QJsonObject>

// The DingTalk channel's part of the core's configuration.
class DingTalkChannelConfig
{
public:
    // Removes the keys newer cores refuse ("enableAICard", "requireMention",
    // "robotCode") from the "dingtalk" and "dingtalk-connector" channels and
    // their accounts. True when anything was removed; the object is left
    // untouched otherwise.
    static bool stripRejectedKeys(QJsonObject &config);
};
