/*
 * Keeps the scenes of a run in the order they were added and looks them up by name.
 */
#include "ScreenshotSceneRegistry.h"

void ScreenshotSceneRegistry::add(const QString &name, const QString &description, decltype(ScreenshotScreen::reach) reach)
{
    m_scenes.append({name, description, std::move(reach)});
}

const QList<ScreenshotScreen> &ScreenshotSceneRegistry::scenes() const
{
    return m_scenes;
}

// The first match wins. The pointer aims into the list, so a later add() may invalidate it.
const ScreenshotScreen *ScreenshotSceneRegistry::find(const QString &name) const
{
    for (const ScreenshotScreen &scene : m_scenes) {
        if (scene.name == name)
            return &scene;
    }
    return nullptr;
}
