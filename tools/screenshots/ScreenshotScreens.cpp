#include "ScreenshotScreens.h"

#include "ScreenshotAgentScenes.h"
#include "ScreenshotBudgetScenes.h"
#include "ScreenshotChannelScenes.h"
#include "ScreenshotChatScenes.h"
#include "ScreenshotCollabScenes.h"
#include "ScreenshotCronScenes.h"
#include "ScreenshotDashboardScenes.h"
#include "ScreenshotDesignSystemScenes.h"
#include "ScreenshotFileEditorScenes.h"
#include "ScreenshotHelpScenes.h"
#include "ScreenshotInspectorScenes.h"
#include "ScreenshotInstallationScenes.h"
#include "ScreenshotKeyboardScenes.h"
#include "ScreenshotPluginScenes.h"
#include "ScreenshotSettingsScenes.h"
#include "ScreenshotSidebarScenes.h"
#include "ScreenshotSkillScenes.h"
#include "ScreenshotStartScenes.h"
#include "ScreenshotStatusScenes.h"
#include "ScreenshotUpdateScenes.h"
#include "ScreenshotWorkspaceTreeScenes.h"
#include "ScreenshotSceneRegistry.h"

namespace {

ScreenshotSceneRegistry makeRegistry()
{
    ScreenshotSceneRegistry registry;
    // The order of --list and of a run of every scene.
    ScreenshotStartScenes::registerScenes(registry);
    ScreenshotInstallationScenes::registerScenes(registry);
    ScreenshotDashboardScenes::registerScenes(registry);
    ScreenshotSidebarScenes::registerScenes(registry);
    ScreenshotSettingsScenes::registerScenes(registry);
    ScreenshotBudgetScenes::registerScenes(registry);
    ScreenshotDesignSystemScenes::registerScenes(registry);
    ScreenshotChatScenes::registerScenes(registry);
    ScreenshotAgentScenes::registerScenes(registry);
    ScreenshotUpdateScenes::registerScenes(registry);
    ScreenshotCronScenes::registerScenes(registry);
    ScreenshotChannelScenes::registerScenes(registry);
    ScreenshotStatusScenes::registerScenes(registry);
    ScreenshotPluginScenes::registerScenes(registry);
    ScreenshotSkillScenes::registerScenes(registry);
    ScreenshotFileEditorScenes::registerScenes(registry);
    ScreenshotHelpScenes::registerScenes(registry);
    ScreenshotCollabScenes::registerScenes(registry);
    ScreenshotWorkspaceTreeScenes::registerScenes(registry);
    ScreenshotInspectorScenes::registerScenes(registry);
    ScreenshotKeyboardScenes::registerScenes(registry);
    return registry;
}

const ScreenshotSceneRegistry &registry()
{
    static const ScreenshotSceneRegistry scenes = makeRegistry();
    return scenes;
}

} // namespace

const QList<ScreenshotScreen> &ScreenshotScreens::all()
{
    return registry().scenes();
}

const ScreenshotScreen *ScreenshotScreens::find(const QString &name)
{
    return registry().find(name);
}
