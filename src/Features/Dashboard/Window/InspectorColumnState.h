#pragma once

#include "Features/Workspace/Inspector/QVXFilePreviewRequest.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The right-hand inspector column of the chat page: whether it is closed,
// opening, open or closing, and how wide it wants to be. The split view
// animates the column when a request counter moves and reports back through
// the two finish handlers; a late report for a superseded request is ignored.
class InspectorColumnState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard's window state")
    Q_PROPERTY(bool chatPageShowing READ chatPageShowing WRITE setChatPageShowing NOTIFY changed)
    Q_PROPERTY(bool settledOpen READ settledOpen NOTIFY changed)
    Q_PROPERTY(bool isOpening READ isOpening NOTIFY changed)
    Q_PROPERTY(bool isClosing READ isClosing NOTIFY changed)
    Q_PROPERTY(int expandRequestId READ expandRequestId NOTIFY changed)
    Q_PROPERTY(int collapseRequestId READ collapseRequestId NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY changed)
    Q_PROPERTY(bool retainsContent READ retainsContent NOTIFY changed)
    Q_PROPERTY(double browserWidth READ browserWidth NOTIFY changed)
    Q_PROPERTY(double detailWidth READ detailWidth WRITE setDetailWidth NOTIFY changed)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY changed)

public:
    static constexpr double minWidth = 240;
    static constexpr double maxWidth = 420;
    static constexpr double defaultBrowserWidth = 280;
    static constexpr double editorWidth = 480;

    explicit InspectorColumnState(QObject *parent = nullptr);

    bool chatPageShowing() const { return m_chatPageShowing; }
    void setChatPageShowing(bool showing);
    bool settledOpen() const { return m_settledOpen; }
    bool isOpening() const { return m_isOpening; }
    bool isClosing() const { return m_isClosing; }
    bool pendingCloseReset() const { return m_pendingCloseReset; }
    int expandRequestId() const { return m_expandRequestId; }
    int collapseRequestId() const { return m_collapseRequestId; }
    double browserWidth() const { return m_browserWidth; }
    double detailWidth() const { return m_detailWidth; }
    // The inspector pane reports the width of its editor or preview (0: none).
    void setDetailWidth(double width);

    // Shown as open: only on the chat page, settled open or holding a detail pane.
    bool isExpanded() const;
    // Keeps its width and content, also while it animates.
    bool retainsContent() const;
    // What the split view gives the column; never below the browser's default.
    double columnWidth() const;

    Q_INVOKABLE void reveal();
    Q_INVOKABLE void hide(bool resetEditor);
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void expandFinished();
    Q_INVOKABLE void collapseFinished();

    // A file to open in the inspector: posts the request, then opens the
    // column when it was closed. The request says whether closing the file
    // should close the column again. Posting first lets the pane ask for its
    // editor's width before the opening starts, so the opening runs to its end.
    void requestFilePreview(const QString &path, const std::function<void(const QVXFilePreviewRequest &)> &post);

Q_SIGNALS:
    void changed();

private:
    bool m_chatPageShowing = true;
    bool m_settledOpen = false;
    bool m_isOpening = false;
    bool m_isClosing = false;
    bool m_pendingCloseReset = false;
    int m_expandRequestId = 0;
    int m_collapseRequestId = 0;
    double m_browserWidth = defaultBrowserWidth;
    double m_detailWidth = 0;
};
