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
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingS
            InfoRow {
                label: I18n.t("dashboard.status.macosVersion")
                value: root.environment ? root.environment.osVersion : ""
            }
            InfoRow {
                label: I18n.t("dashboard.status.architecture")
                value: root.environment ? root.environment.architecture : ""
            }
            InfoRow {
                label: I18n.t("dashboard.status.availableSpace")
                value: root.environment ? root.environment.availableDiskSpace : ""
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppAppearance.separatorColor
            }
            InfoRow {
                objectName: "nodeInfoRow"
                visible: root.environment !== null && root.environment.hasNode
                label: "Node.js"
                value: root.environment ? root.environment.nodeVersion : ""
            }
            InfoRow {
                objectName: "orvanePathRow"
                visible: root.environment !== null && root.environment.hasOrvane
                label: I18n.t("dashboard.status.orvanePath")
                value: root.environment ? root.environment.orvanePath : ""
            }
        }
    }
}
