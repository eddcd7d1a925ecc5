#pragma once

#include "Features/Channels/Services/WeixinLoginChild.h"

#include <QString>

#include <functional>

// What a Weixin login needs from its host.
struct WeixinLoginOperations
{
    // The PATH the login command runs with.
    std::function<QString()> enrichedPath;
    // A child, not yet started, that runs the line with that PATH.
    std::function<WeixinLoginChild *(const QString &line, const QString &pathValue)> makeChild;
    // Where the login's trace goes; empty for none.
    std::function<QString()> tracePath;
    // How long after the child's end its output is read once more.
    int lateReadDelayMilliseconds = 1000;
};
