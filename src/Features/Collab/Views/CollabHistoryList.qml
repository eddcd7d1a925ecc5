pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The earlier collaborations, newest first; picking one makes it current.
Column {
    id: root

    required property CollabPanelViewModel viewModel

    spacing: Units.spacingS

    Item {
        width: root.width
        implicitHeight: header.implicitHeight + Units.spacingXS

        Row {
            id: header
            spacing: Units.spacingXS + Units.spacingXXS
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: Units.fontBody
                height: Units.fontBody
                name: "clock"
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("collab.history.title")
                font.pixelSize: Units.fontSmall
                font.bold: true
                color: AppAppearance.secondaryLabelColor
            }
        }
        Text {
            anchors.right: parent.right
            anchors.verticalCenter: header.verticalCenter
            text: I18n.formatCount("collab.history.records", undefined, root.viewModel.history.count)
            font.pixelSize: Units.fontCaption
            color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.7)
        }
    }

    Repeater {
        objectName: "historyRows"
        model: root.viewModel.history.rows
        delegate: AbstractButton {
            id: row
            required property string sessionId
            required property string taskDescription
            required property string createdText
            required property string subtasksText
            required property int phase
            required property bool isUnreadable
            objectName: row.isUnreadable ? "unreadableHistoryRow" : "historyRow_" + row.sessionId
            enabled: !row.isUnreadable
            width: root.width
            implicitHeight: face.implicitHeight + 2 * Units.spacingS + Units.spacingXXS
            onClicked: root.viewModel.history.switchToSession(row.sessionId)
            Accessible.role: Accessible.ListItem
            Accessible.name: row.taskDescription
            Accessible.onPressAction: root.viewModel.history.switchToSession(row.sessionId)

            background: Rectangle {
                radius: Units.radiusM
                color: row.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor
                border.width: 1
                border.color: Qt.alpha(AppAppearance.tertiaryLabelColor, 0.15)
            }
            Column {
                id: face
                x: Units.spacingS + Units.spacingXXS
                y: Units.spacingS + Units.spacingXXS
                width: row.width - 2 * x
                spacing: Units.spacingXS

                Item {
                    width: face.width
                    implicitHeight: Math.max(description.implicitHeight, badge.implicitHeight)
                    Text {
                        id: description
                        width: parent.width - (badge.visible ? badge.width + Units.spacingS : 0)
                        text: row.taskDescription
                        textFormat: Text.PlainText
                        wrapMode: row.isUnreadable ? Text.WrapAnywhere : Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: Units.fontSmall
                        color: row.isUnreadable ? AppAppearance.secondaryLabelColor : AppAppearance.labelColor
                    }
                    CollabPhaseBadge {
                        id: badge
                        visible: !row.isUnreadable
                        anchors.right: parent.right
                        phase: row.phase
                    }
                }
                Row {
                    visible: !row.isUnreadable
                    spacing: Units.spacingS
                    Text {
                        text: row.createdText
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.secondaryLabelColor
                    }
                    Text {
                        visible: row.subtasksText !== ""
                        text: row.subtasksText
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.secondaryLabelColor
                    }
                }
            }
        }
    }
}
