#pragma once

#include "ScreenshotScreen.h"

#include <QList>

// Every screen the screenshot run knows, in the order it renders them. A new
// screen adds one entry in ScreenshotScreens.cpp.
class ScreenshotScreens
{
public:
    static const QList<ScreenshotScreen> &all();
    static const ScreenshotScreen *find(const QString &name);
};
