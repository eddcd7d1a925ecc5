import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Features.Channels
import Zorvath.Features.Cron
import Zorvath.Localization

// One scheduled job: status dot, name and expression, tags, run times, a
// preview of its message, and buttons that ask the page to act on it.
Item {
    id: root

    required property string jobId
    required property string name
    required property string schedule
    required property string timezone
    // The agent's name and the session target in words, as the list names them.
    required property string agentName
    required property string sessionTargetText
    required property string message
    required property bool isEnabled
    required property string nextRun
    required property string lastRun
    required property int statusColor
    required property bool hasConversation
    property bool isPerformingAction: false

    signal openChatRequested()
    signal toggleRequested()
    signal removeRequested()

    readonly property color dotColor: {
        switch (root.statusColor) {
        case CronJobStatusColor.Red: return AppAppearance.dangerColor
        case CronJobStatusColor.Blue: return AppAppearance.infoColor
        case CronJobStatusColor.Green: return AppAppearance.successColor
        default: return AppAppearance.tertiaryLabelColor
        }
    }

    objectName: "cronJobRow"
    implicitHeight: line.implicitHeight + 2 * Units.spacingM

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: Units.spacingL
        anchors.rightMargin: Units.spacingL
        anchors.topMargin: Units.spacingM
        anchors.bottomMargin: Units.spacingM
        spacing: Units.spacingM

        Rectangle {
            objectName: "statusDot"
            Layout.preferredWidth: Units.iconXS
            Layout.preferredHeight: Units.iconXS
            radius: width / 2
            color: root.dotColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingXS

            RowLayout {
                spacing: Units.spacingS
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: implicitWidth > width
                    text: root.name
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontBody
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Rectangle {
                    implicitWidth: expression.implicitWidth + 2 * Units.spacingXS + Units.spacingXXS
                    implicitHeight: expression.implicitHeight + 2 * Units.spacingXXS
                    radius: Units.radiusS
                    color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.15)
                    Text {
                        id: expression
                        objectName: "scheduleText"
                        anchors.centerIn: parent
                        text: root.schedule
                        color: AppAppearance.labelColor
                        font.pixelSize: Units.fontCaption
                        font.family: "monospace"
                    }
                }
                Item { Layout.fillWidth: true }
            }

            Flow {
                Layout.fillWidth: true
                spacing: Units.spacingS
                visible: root.agentName.length > 0 || root.sessionTargetText.length > 0 || root.timezone.length > 0
                StatusTag {
                    objectName: "agentTag"
                    visible: root.agentName.length > 0
                    text: I18n.format("dashboard.cron.agentTag", undefined, [root.agentName])
                    tint: AppAppearance.infoColor
                }
                StatusTag {
                    objectName: "sessionTargetTag"
                    visible: root.sessionTargetText.length > 0
                    text: root.sessionTargetText
                    tint: AppAppearance.purpleColor
                }
                StatusTag {
                    visible: root.timezone.length > 0
                    text: root.timezone
                    tint: AppAppearance.secondaryLabelColor
                }
            }

            RowLayout {
                spacing: Units.spacingM
                visible: root.nextRun.length > 0 || root.lastRun.length > 0
                RunTime {
                    visible: root.nextRun.length > 0
                    symbol: "arrow.right"
                    text: I18n.format("dashboard.cron.next", undefined, [root.nextRun])
                }
                RunTime {
                    visible: root.lastRun.length > 0
                    symbol: "clock.arrow.circlepath"
                    text: I18n.format("dashboard.cron.last", undefined, [root.lastRun])
                }
            }

            Text {
                objectName: "messagePreview"
                Layout.fillWidth: true
                visible: root.message.length > 0
                text: root.message
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        SettingsButton {
            objectName: "openChatButton"
            visible: root.hasConversation
            enabled: !root.isPerformingAction
            iconName: "bubble.left.and.bubble.right.fill"
            onClicked: root.openChatRequested()
            UnifiedTooltipAnchor { anchors.fill: parent; title: I18n.t("dashboard.cron.openChat") }
        }

        Button {
            id: toggleButton
            objectName: "toggleButton"
            enabled: !root.isPerformingAction
            flat: true
            padding: 0
            opacity: enabled ? 1 : 0.45
            background: Item {}
            contentItem: SymbolIcon {
                implicitWidth: Units.iconL - 2
                implicitHeight: Units.iconL - 2
                name: root.isEnabled ? "pause.circle.fill" : "play.circle.fill"
                color: root.isEnabled ? AppAppearance.warningColor : AppAppearance.successColor
            }
            onClicked: root.toggleRequested()
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: root.isEnabled ? I18n.t("catalog.action.disable") : I18n.t("catalog.action.enable")
            }
        }

        SettingsButton {
            objectName: "removeButton"
            enabled: !root.isPerformingAction
            iconName: "trash"
            tinted: true
            tint: AppAppearance.dangerColor
            onClicked: removeConfirm.open()
            UnifiedTooltipAnchor { anchors.fill: parent; title: I18n.t("catalog.action.remove") }
        }
    }

    Dialog {
        id: removeConfirm
        objectName: "removeConfirm"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(360, parent ? parent.width - 2 * Units.spacingXL : 360)
        title: I18n.t("dashboard.cron.alert.removeTitle")

        Label {
            width: removeConfirm.availableWidth
            text: I18n.format("dashboard.cron.alert.removeMessage", undefined, [root.name])
            color: AppAppearance.labelColor
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: Units.spacingS
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "cancelRemoveButton"
                Layout.bottomMargin: Units.spacingM
                text: I18n.t("catalog.action.cancel")
                onClicked: removeConfirm.close()
            }
            SettingsButton {
                objectName: "confirmRemoveButton"
                Layout.rightMargin: Units.spacingM
                Layout.bottomMargin: Units.spacingM
                text: I18n.t("catalog.action.remove")
                prominent: true
                tint: AppAppearance.dangerColor
                onClicked: {
                    removeConfirm.close()
                    root.removeRequested()
                }
            }
        }
    }

    component RunTime: RowLayout {
        id: runTime
        required property string symbol
        required property string text
        spacing: Units.spacingXS
        SymbolIcon {
            Layout.preferredWidth: Units.iconXS
            Layout.preferredHeight: Units.iconXS
            name: runTime.symbol
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            text: runTime.text
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontCaption
        }
    }
}
