pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// The main window's overlay for the open catalogue entry. It cannot be
// dismissed while a recruit runs.
DashboardModalOverlay {
    id: root

    required property MarketplaceViewModel viewModel

    objectName: "marketplaceDetailOverlay"
    isPresented: root.viewModel.detail !== null
    isDismissDisabled: root.viewModel.isRecruiting
    onDismiss: root.viewModel.closeDetail()

    // A fresh page for every opened entry.
    Repeater {
        model: root.viewModel.detail ? [root.viewModel.detail] : []
        delegate: MarketplaceDetailView {
            required property MarketplaceDetailViewModel modelData
            detail: modelData
            onClose: root.viewModel.closeDetail()
        }
    }
}
