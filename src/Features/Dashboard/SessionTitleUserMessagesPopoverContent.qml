import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The card under the title chip: the open chat's user messages, each with its
// time, in a scrolling list. It keeps the light look in both appearances.
Item {
    id: root

    required property SessionTitleUserMessageListModel messages

    signal tapMessage(string messageId)

    // The pointer entered or left the card.
    signal panelHoverChanged(bool hovering)

    readonly property real cardWidth: 360
    readonly property real cardMaxHeight: 320

    HoverHandler {
        onHoveredChanged: root.panelHoverChanged(hovered)
    }

    implicitWidth: root.cardWidth
    implicitHeight: Math.min(root.cardMaxHeight, list.contentHeight + 2 * Units.spacingXS + Units.spacingXXS * 2)

    // Shadow, then the card and its hairline border.
    Rectangle {
        anchors.fill: card
        anchors.topMargin: Units.spacingS
        anchors.bottomMargin: -Units.spacingS
        radius: card.radius
        color: AppAppearance.fixedBlack(0.12)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: Units.radiusL
        color: AppAppearance.fixedWhite(0.98)
        border.color: AppAppearance.fixedBlack(0.1)
        clip: true

        ListView {
            id: list
            objectName: "sessionTitleMessageList"
            anchors.fill: parent
            anchors.topMargin: Units.spacingXS + Units.spacingXXS
            anchors.bottomMargin: Units.spacingXS + Units.spacingXXS
            model: root.messages
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // The rows call the card's signal; the linter of Qt 6.4 flags a
            // delegate reading an id of its file.
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: row
                required property string messageId
                required property string displayText
                required property string timestampText
                required property bool isLast

                width: ListView.view.width
                padding: 0
                Accessible.name: row.displayText
                Accessible.description: row.timestampText
                Accessible.onPressAction: row.clicked()
                Keys.onReturnPressed: row.clicked()
                Keys.onEnterPressed: row.clicked()
                FocusRing { shown: row.visualFocus; inside: true; radius: 0 }
                background: Rectangle {
                    color: row.hovered ? AppAppearance.fixedBlack(0.04) : "transparent"
                }
                contentItem: ColumnLayout {
                    spacing: Units.spacingXS

                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: Units.spacingM
                        Layout.rightMargin: Units.spacingM
                        Layout.topMargin: Units.spacingS
                        visible: row.timestampText.length > 0
                        text: row.timestampText
                        font: DashboardTypography.messageMeta
                        color: AppAppearance.fixedBlack(0.56)
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: Units.spacingM
                        Layout.rightMargin: Units.spacingM
                        Layout.topMargin: row.timestampText.length > 0 ? 0 : Units.spacingS
                        Layout.bottomMargin: Units.spacingS
                        text: row.displayText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Units.fontBody
                        color: AppAppearance.fixedBlack(0.86)
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.leftMargin: Units.spacingM
                        Layout.preferredHeight: 1
                        visible: !row.isLast
                        color: AppAppearance.fixedBlack(0.1)
                    }
                }
                onClicked: root.tapMessage(row.messageId)
            }
            // qmllint enable unqualified
        }
    }
}
