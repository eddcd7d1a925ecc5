import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Command
import Zorvath.DesignSystem
import Zorvath.Features.Status

// The gateway service's state with its port and uptime while it runs, the
// core's version, and what holds the port while a gateway not this app's does.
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
    implicitHeight: column.implicitHeight + 2 * Units.spacingL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: Units.spacingS

        RowLayout {
            id: row
            Layout.fillWidth: true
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

        Text {
            objectName: "foreignGatewayText"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.page.foreignGatewayText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontBody
            color: AppAppearance.dangerColor
        }
    }
}
