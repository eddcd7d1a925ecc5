#pragma once

#include "Features/Workspace/Inspector/QVXFilePreviewRequest.h"

#include <QObject>

#include <optional>

// The file-open hand-off from the main window to the inspector pane: a pane
// on screen hears the signal, one that comes on screen later takes the
// pending request. Both routes empty the slot first, so a request is handled once.
class InspectorBus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void post(const QVXFilePreviewRequest &request);
    std::optional<QVXFilePreviewRequest> takePendingRequest();
    bool hasPendingRequest() const { return m_pending.has_value(); }

Q_SIGNALS:
    void qvxOpenWorkspaceFilePreview(const QVXFilePreviewRequest &request);

private:
    std::optional<QVXFilePreviewRequest> m_pending;
};
