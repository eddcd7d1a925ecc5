#pragma once

#include "ScreenshotScreen.h"

#include <QList>

// Every screen the screenshot run knows, in the order it renders them: each
// feature's scenes, its features in the order ScreenshotScreens.cpp calls them.
// A new scene is added in its feature's scene file; a new feature's file adds
// one call there.
class ScreenshotScreens
{
public:
    static const QList<ScreenshotScreen> &all();
    static const ScreenshotScreen *find(const QString &name);
};
