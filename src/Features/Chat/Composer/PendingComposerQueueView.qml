pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The messages waiting for the visible chat's run to end, oldest first; each
// can be sent now, edited in the composer or deleted.
Column {
    id: root

    required property ChatComposerViewModel composer

    spacing: Units.spacingXS + Units.spacingXXS
    leftPadding: Units.spacingS + Units.spacingXXS
    rightPadding: Units.spacingS + Units.spacingXXS
    topPadding: Units.spacingS + Units.spacingXXS

    Repeater {
        model: root.composer.pendingMessages
        delegate: Rectangle {
            id: entry
            required property string rowKey
            required property string title
            required property int count
            width: root.width - root.leftPadding - root.rightPadding
            height: entryRow.implicitHeight + Units.spacingM + Units.spacingXXS
            radius: Units.radiusM
            color: Qt.alpha(AppAppearance.primaryColor, 0.045)

            Row {
                id: entryRow
                anchors.verticalCenter: parent.verticalCenter
                x: Units.spacingS + Units.spacingXXS
                width: parent.width - 2 * x
                spacing: Units.spacingS

                Label {
                    width: entryRow.width - (countLabel.visible ? countLabel.width + entryRow.spacing : 0)
                           - actions.width - entryRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.title
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontSmall
                    color: AppAppearance.labelColor
                }
                Label {
                    id: countLabel
                    visible: entry.count > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.count
                    font.pixelSize: Units.fontCaption
                    font.weight: Font.Medium
                    color: AppAppearance.secondaryLabelColor
                }
                Row {
                    id: actions
                    anchors.verticalCenter: parent.verticalCenter
                    MessageActionIcon {
                        systemName: "arrow.right"
                        tint: AppAppearance.secondaryLabelColor
                        help: qsTr("发送这条")
                        onActivated: root.composer.sendPendingMessage(entry.rowKey)
                    }
                    MessageActionIcon {
                        systemName: "pencil"
                        tint: AppAppearance.secondaryLabelColor
                        help: qsTr("编辑待发送内容")
                        onActivated: root.composer.editPendingMessage(entry.rowKey)
                    }
                    MessageActionIcon {
                        systemName: "xmark"
                        tint: AppAppearance.secondaryLabelColor
                        help: qsTr("删除待发送内容")
                        onActivated: root.composer.deletePendingMessage(entry.rowKey)
                    }
                }
            }
        }
    }
}
