#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The status and logs pages for screenshot runs: the status page as while the
// gateway runs, with agents, a budget near its limit and the machine's facts;
// the logs page over a gateway log with every level.
namespace ScreenshotStatusScenes {

enum class Scene { Status, ForeignGateway, Logs };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);
// The wizard's last step after a gateway not the app's refused its token.
QCoro::Task<ScreenshotStage::Result> reachWizardWithForeignGateway(ScreenshotStage &stage);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotStatusScenes
