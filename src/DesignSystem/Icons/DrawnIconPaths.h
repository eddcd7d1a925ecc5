#pragma once

#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The line drawings of the agent face and the workspace folder, each with an
// open and a closed form, and the two layers of each of the inspector
// header's icons, as paths for a rectangle (y grows downward).
class DrawnIconPaths : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Shape {
        AgentOpenFace,
        AgentClosedFace,
        OpenWorkspaceFolder,
        ClosedWorkspaceFolder,
        OpenWorkspaceInFinderOutline,
        OpenWorkspaceInFinderFold,
        SecondaryProjectSidebarBack,
        SecondaryProjectSidebarFront
    };
    Q_ENUM(Shape)

    using QObject::QObject;

    static QPainterPath path(Shape shape, const QRectF &rect);
    // The same path as SVG path data, for QML's PathSvg.
    Q_INVOKABLE static QString svgPath(int shape, qreal width, qreal height);
    Q_INVOKABLE static qreal lineWidth(qreal size);
};
