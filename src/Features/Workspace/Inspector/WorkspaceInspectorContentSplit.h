#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The widths of the list and detail columns side by side: the detail column
// takes what the list leaves, up to its own width; a 1 pt separator sits
// between them only while the detail column has room.
struct WorkspaceInspectorContentSplit
{
    Q_GADGET
    QML_VALUE_TYPE(workspaceInspectorContentSplit)
    Q_PROPERTY(double totalWidth MEMBER totalWidth CONSTANT)
    Q_PROPERTY(double primaryWidth MEMBER primaryWidth CONSTANT)
    Q_PROPERTY(double secondaryWidth MEMBER secondaryWidth CONSTANT)
    Q_PROPERTY(double detailWidth MEMBER detailWidth CONSTANT)

public:
    double totalWidth = 0;
    double primaryWidth = 0;
    double secondaryWidth = 0;
    // The detail panel's own width, without the separator.
    double detailWidth = 0;

    static WorkspaceInspectorContentSplit forWidth(double width, double browserWidth, double visualDetailWidth);
    // The height of the list under a previewed file.
    static double listHeightUnderPreview(double height);

    bool operator==(const WorkspaceInspectorContentSplit &) const = default;
};
