#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The rules of the scroll view's own indicator: when it may show and where
// its centre sits on the trailing edge.
class SmoothScrollGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr qreal indicatorWidth = 3;
    static constexpr qreal indicatorHeight = 38;
    static constexpr qreal edgeInset = 12;
    static constexpr qreal trailingInset = 8;
    static constexpr qreal overflowThreshold = 8;

    // How far the content is scrolled down; overscroll at the top counts as 0.
    Q_INVOKABLE static qreal offset(qreal contentTop) { return contentTop < 0 ? 0 : contentTop; }
    Q_INVOKABLE static bool overflows(qreal contentHeight, qreal viewportHeight);
    Q_INVOKABLE static qreal progress(qreal offsetY, qreal contentHeight, qreal viewportHeight);
    Q_INVOKABLE static qreal indicatorCenterY(qreal offsetY, qreal contentHeight, qreal viewportHeight,
                                              qreal trackHeight);
};
