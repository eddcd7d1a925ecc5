#pragma once

#include "DesignSystem/Components/UnifiedTooltipContent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QQuickItem;
class QQuickWindow;

// The one tooltip of the process. Anchors ask for their tooltip on hover and
// withdraw it on exit; a request is presented on the next event-loop turn, so
// a later request or a hide supersedes it. The tooltip is drawn by the bubble
// of the window's tooltip layer (UnifiedTooltipLayer).
class UnifiedTooltipPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString activeId READ activeId NOTIFY stateChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY stateChanged)
    Q_PROPERTY(QVariant visibleFrame READ visibleFrameOrNull NOTIFY stateChanged)

public:
    enum Placement { Standard, Titlebar };
    Q_ENUM(Placement)

    static UnifiedTooltipPresenter *shared();
    static UnifiedTooltipPresenter *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString makeAnchorId() const;
    Q_INVOKABLE void show(const QVariant &content, int placement, const QString &id, QQuickItem *sourceItem);
    void show(const UnifiedTooltipContent &content, Placement placement, const QString &id, QQuickItem *sourceItem);
    Q_INVOKABLE void hide(const QString &id);
    Q_INVOKABLE void registerBubble(QQuickItem *bubble);

    QString activeId() const { return m_activeId; }
    bool isPresented() const { return m_panelVisible; }
    std::optional<QRectF> visibleFrame() const { return m_visibleFrame; }
    // How often the tooltip was moved or redrawn; unchanged requests leave it.
    int panelUpdateCount() const { return m_panelUpdateCount; }

    // The tooltip's frame in window coordinates (y grows downward) for a
    // tooltip of `size`, its source rectangle and the container it must stay in.
    static QRectF panelFrame(QSizeF size, std::optional<QRectF> source, QRectF container, Placement placement,
                             std::optional<QRectF> contentLayout = std::nullopt);
    static QSizeF minimumFittingSize(QSizeF measured);

Q_SIGNALS:
    void stateChanged();

private:
    explicit UnifiedTooltipPresenter(QObject *parent = nullptr);

    void watchSource(QQuickItem *sourceItem, const QString &id);
    void presentIfNeeded(const UnifiedTooltipContent &content, Placement placement, const QString &id,
                         QQuickItem *sourceItem);
    QQuickItem *bubbleFor(QQuickWindow *window) const;
    void updateRenderedContentIfNeeded(QQuickItem *bubble, const UnifiedTooltipContent &content);
    QSizeF fittingSize(QQuickItem *bubble, const UnifiedTooltipContent &content);
    static std::optional<QRectF> sourceRect(QQuickItem *sourceItem);
    static QRectF containerFrame(QQuickItem *sourceItem);

    QList<QPointer<QQuickItem>> m_bubbles;
    QString m_activeId;
    QPointer<QQuickItem> m_activeSource;
    QMetaObject::Connection m_sourceWatch;
    std::optional<UnifiedTooltipContent> m_activeContent;
    std::optional<Placement> m_activePlacement;
    QPointer<QQuickItem> m_renderedBubble;
    std::optional<UnifiedTooltipContent> m_renderedContent;
    std::optional<UnifiedTooltipContent> m_cachedContent;
    std::optional<QSizeF> m_cachedSize;
    quint64 m_pendingPresentWork = 0; // generation of the queued request; 0 = none
    quint64 m_generation = 0;
    std::optional<QRectF> m_visibleFrame;
    std::optional<UnifiedTooltipContent> m_visibleContent;
    bool m_panelVisible = false;
    int m_panelUpdateCount = 0;

    QVariant visibleFrameOrNull() const;
};
