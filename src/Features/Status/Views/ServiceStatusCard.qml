import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Command
import Zorvath.DesignSystem
import Zorvath.Features.Status

// The gateway service's state with its port and uptime while it runs, and
// the core's version.
Rectangle {
    id: root

    required property StatusPageViewModel page

    readonly property color statusColor: {
        switch (root.page.status) {
        case ServiceStatus.Running: return AppAppearance.successColor
        case ServiceStatus.Error: return AppAppearance.dangerColor
        case ServiceStatus.Starting:
        case ServiceStatus.Stopping: return AppAppearance.warningColor
        }
        return AppAppearance.tertiaryLabelColor
    }

    objectName: "serviceStatusCard"
    implicitHeight: row.implicitHeight + 2 * Units.spacingL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: Units.spacingM

        StatusDot {
            diameter: 12
            color: root.statusColor
        }
        Text {
            objectName: "serviceStatusText"
            text: root.page.statusText
            font.pixelSize: Units.fontHeadline
            font.weight: Font.Bold
            color: AppAppearance.labelColor
        }
        Text {
            visible: text.length > 0
            text: root.page.portText
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            visible: text.length > 0
            text: root.page.uptimeText
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        Item { Layout.fillWidth: true }
        Text {
            Layout.maximumWidth: root.width / 3
            visible: text.length > 0
            text: root.page.versionText
            elide: Text.ElideRight
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
