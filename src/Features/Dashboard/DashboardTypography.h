#pragma once

#include "DesignSystem/Tokens/Units.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The fonts of the dashboard's densest text: sidebar rows, the composer and
// chat messages. Regular weight, default family; sizes come from Units.
class DashboardTypography : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont sidebarRow READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont sidebarSectionTitle READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont sidebarAgentName READ sidebarRow CONSTANT)
    // The same font as an unselected name: the row marks the selection.
    Q_PROPERTY(QFont sidebarAgentNameActive READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont sidebarSessionTitle READ sidebarSessionTitle CONSTANT)
    Q_PROPERTY(QFont sidebarSessionMeta READ meta CONSTANT)
    Q_PROPERTY(QFont composer READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont composerPlaceholder READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont message READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont messageMeta READ meta CONSTANT)

public:
    explicit DashboardTypography(QObject *parent = nullptr) : QObject(parent) {}

    QFont sidebarRow() const { return font(m_units.fontBodyLarge); }
    // Between body and large body: chat titles sit just under the row text.
    QFont sidebarSessionTitle() const { return font((m_units.fontBody + m_units.fontBodyLarge) / 2.0); }
    QFont meta() const { return font(m_units.fontCaption); }

private:
    // Pixel sizes may be fractional (13.5), which only a point size carries;
    // the conversion assumes the 96 dpi logical resolution Qt works in.
    static QFont font(qreal pixelSize)
    {
        QFont result;
        result.setPointSizeF(pixelSize * 72.0 / 96.0);
        result.setWeight(QFont::Normal);
        return result;
    }

    const Units m_units;
};
