/*
 * Looks up the focused item of the focused window and invokes its copy method by name.
 */
#include "Features/Chat/AnswerRendering/NativeSelectableTextSelectionRegistry.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace NativeSelectableTextSelectionRegistry {

bool copySelectedTextFromFirstResponder()
{
    auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    // Matched by class name, as Qt keeps these types private; inherits also accepts types derived
    // from them.
    if (!focused || !(focused->inherits("QQuickTextEdit") || focused->inherits("QQuickTextInput")))
        return false;
    if (focused->property("selectedText").toString().isEmpty())
        return false;
    return QMetaObject::invokeMethod(focused, "copy");
}

} // namespace NativeSelectableTextSelectionRegistry
