import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Install
import Zorvath.DesignSystem
import Zorvath.Localization

// The machine and the installed runtime as the environment checks last found
// them; it starts no check of its own.
Rectangle {
    id: root

    required property SystemEnvironment environment

    objectName: "systemInfoSection"
    implicitHeight: column.implicitHeight + 2 * Units.spacingXL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingXL
        spacing: Units.spacingM

        Text {
            text: I18n.t("dashboard.status.systemInformation")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        // A positioner: it follows the rows' heights as their values wrap.
        Column {
            Layout.fillWidth: true
            spacing: Units.spacingS
            InfoRow {
                width: parent.width
                label: I18n.t("dashboard.status.macosVersion")
                value: root.environment ? root.environment.osVersion : ""
            }
            InfoRow {
                width: parent.width
                label: I18n.t("dashboard.status.architecture")
                value: root.environment ? root.environment.architecture : ""
            }
            InfoRow {
                width: parent.width
                label: I18n.t("dashboard.status.availableSpace")
                value: root.environment ? root.environment.availableDiskSpace : ""
            }
            Rectangle {
                width: parent.width
                height: 1
                color: AppAppearance.separatorColor
            }
            InfoRow {
                width: parent.width
                objectName: "nodeInfoRow"
                visible: root.environment !== null && root.environment.hasNode
                label: "Node.js"
                value: root.environment ? root.environment.nodeVersion : ""
            }
            InfoRow {
                width: parent.width
                objectName: "orvanePathRow"
                visible: root.environment !== null && root.environment.hasOrvane
                label: I18n.t("dashboard.status.orvanePath")
                value: root.environment ? root.environment.orvanePath : ""
            }
        }
    }
}
