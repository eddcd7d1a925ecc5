/*
 * Stores each posted preview request before signalling it, so a slot can already take it during
 * the emit.
 */
#include "Features/Workspace/Inspector/InspectorBus.h"

#include <utility>

void InspectorBus::post(const QVXFilePreviewRequest &request)
{
    m_pending = request;
    Q_EMIT qvxOpenWorkspaceFilePreview(request);
}

std::optional<QVXFilePreviewRequest> InspectorBus::takePendingRequest()
{
    return std::exchange(m_pending, std::nullopt);
}
