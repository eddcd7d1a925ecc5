#pragma once

#include <QString>
#include <optional>

// Reads the DingTalk line of "orvane channels status".
class SafeGatewayChannelVerification
{
public:
    static bool isDingTalkReady(const std::optional<QString> &output);
};
