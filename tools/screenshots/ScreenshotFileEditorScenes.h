#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The file editor panel for screenshot runs, as the inspector will show it at
// the window's right edge: a Python file in the editor with its colours, a
// Markdown file rendered, a picture, a PDF document, and unsaved edits with
// the question that closing them asks.
namespace ScreenshotFileEditorScenes {

enum class Scene { Code, Markdown, Image, Pdf, Unsaved };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotFileEditorScenes
