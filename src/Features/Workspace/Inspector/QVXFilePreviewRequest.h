#pragma once

#include <QMetaType>
#include <QString>

// A file the main window asks the inspector to open; `collapseOnClose` says
// the inspector was closed when it was asked, so closing the file closes it again.
struct QVXFilePreviewRequest
{
    QString path;
    bool collapseOnClose = false;

    bool operator==(const QVXFilePreviewRequest &) const = default;
};
Q_DECLARE_METATYPE(QVXFilePreviewRequest)
