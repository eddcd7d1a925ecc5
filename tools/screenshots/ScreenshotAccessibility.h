#pragma once

#include <QString>
#include <QStringList>

class QQuickWindow;

// What a screen reader finds in a rendered screen: every interactive object
// of the accessibility tree that has no name or no role, or is named by an
// absolute file path, and every visible clickable item that is not part of a
// named interactive object at all.
class ScreenshotAccessibility
{
public:
    struct Report
    {
        int interactiveCount = 0;
        QStringList problems;
    };

    // Turns accessibility on first, as a screen reader does, so controls
    // expose their roles.
    static Report inspect(QQuickWindow *window);
};
