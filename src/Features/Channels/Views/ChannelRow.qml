import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Features.Channels
import Zorvath.Localization

// One channel: its platform symbol and status dot in the status colour, name
// and account, status tags, and a remove button that asks first.
Item {
    id: root

    required property string name
    required property string account
    required property bool configured
    required property bool linked
    required property string errorText
    required property bool showsErrorTag
    required property int statusColor
    required property string iconName
    property bool isPerformingAction: false

    signal removeRequested()

    readonly property color tint: {
        switch (root.statusColor) {
        case ChannelStatusColor.Red: return AppAppearance.dangerColor
        case ChannelStatusColor.Orange: return AppAppearance.warningColor
        case ChannelStatusColor.Green: return AppAppearance.successColor
        default: return AppAppearance.yellowColor
        }
    }

    objectName: "channelRow"
    implicitHeight: line.implicitHeight + 2 * Units.spacingM

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: Units.spacingL
        anchors.rightMargin: Units.spacingL
        anchors.topMargin: Units.spacingM
        anchors.bottomMargin: Units.spacingM
        spacing: Units.spacingM

        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 20
            SymbolIcon {
                objectName: "channelIcon"
                anchors.centerIn: parent
                width: 20
                height: 20
                name: root.iconName
                color: root.tint
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXS + Units.spacingXXS
                Text {
                    objectName: "channelName"
                    Layout.fillWidth: implicitWidth > width
                    text: root.name
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontBody
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "accountText"
                    visible: root.account !== "default"
                    text: "(" + root.account + ")"
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
                Item { Layout.fillWidth: true }
            }

            Flow {
                Layout.fillWidth: true
                spacing: Units.spacingXS + Units.spacingXXS
                StatusTag {
                    objectName: "configuredTag"
                    visible: root.configured
                    text: I18n.t("dashboard.channels.status.configured")
                    tint: AppAppearance.successColor
                }
                StatusTag {
                    objectName: "linkTag"
                    visible: root.configured
                    text: root.linked ? I18n.t("dashboard.channels.status.linked")
                                      : I18n.t("dashboard.channels.status.notLinked")
                    tint: root.linked ? AppAppearance.successColor : AppAppearance.warningColor
                }
                StatusTag {
                    objectName: "notConfiguredTag"
                    visible: !root.configured
                    text: I18n.t("dashboard.channels.status.notConfigured")
                    tint: AppAppearance.warningColor
                }
                StatusTag {
                    objectName: "errorTag"
                    visible: root.showsErrorTag
                    text: root.errorText
                    tint: AppAppearance.dangerColor
                }
            }
        }

        Rectangle {
            objectName: "statusDot"
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: root.tint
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
        title: I18n.t("dashboard.channels.alert.removeTitle")

        Label {
            width: removeConfirm.availableWidth
            text: I18n.format("dashboard.channels.alert.removeMessage", undefined, [root.name])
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
}
