import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// One agent on the agents page. A click expands or collapses it; hovering
// offers deletion, after a confirmation, for every agent but the default one
// and "commander".
Item {
    id: root

    required property string agentId
    required property string name
    required property string modelShortName
    required property bool isDefault
    required property bool canDelete
    required property bool hasIdentity
    required property bool hasSoul
    required property bool hasMemory
    required property bool isSelected
    required property bool isPerformingAction

    signal toggle()
    signal deleteConfirmed()

    objectName: "agentCard-" + agentId
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight + 2 * Units.spacingM

    Rectangle {
        anchors.fill: card
        anchors.topMargin: area.containsMouse ? 3 : 1
        anchors.bottomMargin: area.containsMouse ? -3 : -1
        radius: card.radius
        color: AppAppearance.fixedBlack(area.containsMouse ? 0.15 : 0.05)
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: Units.radiusM + Units.spacingXXS
        color: AppAppearance.controlBackgroundColor
        border.width: 2
        border.color: root.isSelected ? AppAppearance.accentColor : "transparent"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: root.name
        Accessible.checkable: true
        Accessible.checked: root.isSelected
        Accessible.onPressAction: root.toggle()
        activeFocusOnTab: true
        Keys.onReturnPressed: root.toggle()
        Keys.onEnterPressed: root.toggle()
        Keys.onSpacePressed: root.toggle()
        onClicked: root.toggle()
        FocusRing { shown: area.activeFocus; radius: Units.radiusM + Units.spacingXXS }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingM
        spacing: Units.spacingS

        Item {
            Layout.fillWidth: true
            implicitHeight: 14
            Button {
                id: deleteButton
                objectName: "deleteAgentButton"
                anchors.right: parent.right
                width: 14
                height: 14
                padding: 0
                visible: root.canDelete && (area.containsMouse || hovered)
                enabled: !root.isPerformingAction
                Accessible.name: I18n.t("common.action.delete")
                contentItem: SymbolIcon {
                    name: "xmark.circle.fill"
                    color: AppAppearance.secondaryLabelColor
                }
                background: null
                onClicked: deleteAlert.open()
            }
        }
        AgentAvatarImage {
            Layout.alignment: Qt.AlignHCenter
            size: 44
            isExpanded: false
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.agentId
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.spacingXS
            TagView {
                visible: root.modelShortName !== ""
                text: root.modelShortName
                tint: AppAppearance.infoColor
            }
            TagView {
                visible: root.isDefault
                text: qsTr("Default")
                tint: AppAppearance.warningColor
            }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Units.spacingXS
            spacing: Units.spacingS
            DocStatusDot { label: "ID"; hasContent: root.hasIdentity }
            DocStatusDot { label: "SOUL"; hasContent: root.hasSoul }
            DocStatusDot { label: "MEM"; hasContent: root.hasMemory }
        }
    }

    AgentDeleteDialog {
        id: deleteAlert
        objectName: "deleteAgentAlert"
        title: I18n.t("subAgents.alert.deleteTitle")
        message: I18n.format("subAgents.alert.deleteMessage", undefined, [root.name])
        confirmTitle: I18n.t("common.action.delete")
        onConfirmed: root.deleteConfirmed()
    }
}
