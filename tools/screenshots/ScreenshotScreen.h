#pragma once

#include "ScreenshotStage.h"

#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

// One screen that scripts/screenshot.sh can render: its name on the command
// line, a line for --list, and how to bring the app there. `reach` starts from
// the signed-out gate with a fresh home folder and sets up its own fixtures.
struct ScreenshotScreen
{
    QString name;
    QString description;
    std::function<QCoro::Task<ScreenshotStage::Result>(ScreenshotStage &)> reach;
};
