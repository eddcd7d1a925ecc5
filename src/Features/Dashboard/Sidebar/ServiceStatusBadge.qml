import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Command
import Zorvath.DesignSystem
import Zorvath.Localization

// The gateway service's state at the top of the sidebar: a dot, its name and
// one detail line, the failure reason before the version.
RowLayout {
    id: badge

    required property int status // a ServiceStatus value
    required property string version
    required property string failureReason

    readonly property bool showsReason: failureReason.length > 0
    readonly property bool showsVersion: !showsReason && version.length > 0

    spacing: Units.spacingS

    Rectangle {
        objectName: "statusDot"
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: Units.iconXS
        implicitHeight: Units.iconXS
        radius: width / 2
        // ServiceStatus is a value type and the namespace of its cases; qmllint resolves only the first.
        // qmllint disable unqualified
        color: {
            switch (badge.status) {
            case ServiceStatus.Running: return AppAppearance.successColor
            case ServiceStatus.Starting:
            case ServiceStatus.Stopping: return AppAppearance.warningColor
            case ServiceStatus.Error: return AppAppearance.dangerColor
            default: return AppAppearance.tertiaryLabelColor
            }
        }
        // qmllint enable unqualified
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Units.spacingXXS

        Label {
            objectName: "statusName"
            // qmllint disable unqualified
            text: {
                switch (badge.status) {
                case ServiceStatus.Running: return I18n.t("dashboard.status.service.running")
                case ServiceStatus.Stopped: return I18n.t("dashboard.status.service.stopped")
                case ServiceStatus.Starting: return I18n.t("dashboard.status.service.starting")
                case ServiceStatus.Stopping: return I18n.t("dashboard.status.service.stopping")
                case ServiceStatus.Error: return I18n.t("dashboard.status.service.error")
                default: return I18n.t("dashboard.status.service.unknown")
                }
            }
            // qmllint enable unqualified
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        Label {
            objectName: "statusDetail"
            Layout.fillWidth: true
            visible: badge.showsReason || badge.showsVersion
            text: badge.showsReason ? badge.failureReason : "v" + badge.version
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight

            UnifiedTooltipAnchor {
                anchors.fill: parent
                enabled: badge.showsReason
                title: badge.failureReason
            }
        }
    }
}
