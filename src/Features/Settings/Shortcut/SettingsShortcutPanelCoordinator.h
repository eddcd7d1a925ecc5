#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Opens, places and closes the settings shortcut panel, an overlay inside the
// main window above the gear row. Presentation waits one event-loop turn so
// the row has its final geometry; while shown, a press anywhere outside the
// panel and the row (it still reaches its target) or the application leaving
// the active state closes it. Escape does not.
class SettingsShortcutPanelCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The gear row: the panel's anchor.
    Q_PROPERTY(QQuickItem *anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY isShownChanged)
    // In the window's coordinates.
    Q_PROPERTY(QRectF panelRect READ panelRect NOTIFY panelRectChanged)

public:
    explicit SettingsShortcutPanelCoordinator(QObject *parent = nullptr);
    ~SettingsShortcutPanelCoordinator() override;

    QQuickItem *anchor() const { return m_anchor; }
    void setAnchor(QQuickItem *anchor);
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    bool isShown() const { return m_isShown; }
    QRectF panelRect() const { return m_panelRect; }

    // The menu's measured size; changes of at most half a point are ignored.
    Q_INVOKABLE void updateContentSize(qreal width, qreal height);
    Q_INVOKABLE void toggle() { setPresented(!m_isPresented); }

Q_SIGNALS:
    void anchorChanged();
    void isPresentedChanged();
    void isShownChanged();
    void panelRectChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedulePresent();
    void present();
    void reanchor();
    void closeImmediately(bool updateBinding);
    void installEventMonitors();
    void removeEventMonitors();
    void setShown(bool shown);
    void setPanelRect(const QRectF &rect);
    QRectF anchorRect() const;
    std::optional<QRectF> constraint() const;
    qreal panelHeight() const;

    QPointer<QQuickItem> m_anchor;
    bool m_isPresented = false;
    bool m_isShown = false;
    bool m_monitoring = false;
    QRectF m_panelRect;
    QSizeF m_lastContentSize;
    // A newer request or a close makes a queued presentation stale.
    quint64 m_presentGeneration = 0;
};
