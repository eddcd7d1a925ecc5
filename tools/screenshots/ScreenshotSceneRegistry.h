#pragma once

#include "ScreenshotScreen.h"

#include <QList>

// The scenes of a screenshot run, in the order they were added: each
// feature's scene file adds its own, and ScreenshotScreens calls those in turn.
class ScreenshotSceneRegistry
{
public:
    void add(const QString &name, const QString &description, decltype(ScreenshotScreen::reach) reach);

    const QList<ScreenshotScreen> &scenes() const;
    const ScreenshotScreen *find(const QString &name) const;

private:
    QList<ScreenshotScreen> m_scenes;
};
