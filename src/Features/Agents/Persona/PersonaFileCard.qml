import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// One persona file on the persona page: its glyph and name, the unsaved mark,
// and the accent outline while its panel is open.
Item {
    id: root

    required property string title
    required property string emoji
    required property bool isSelected
    required property bool isDirty

    signal tapped()

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: Math.max(90, content.implicitHeight + 2 * 14)

    Rectangle {
        anchors.fill: card
        anchors.topMargin: area.containsMouse ? 3 : 1
        anchors.bottomMargin: area.containsMouse ? -3 : -1
        radius: card.radius
        color: AppAppearance.fixedBlack(area.containsMouse ? 0.15 : 0.05)
        Behavior on anchors.topMargin { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: Units.radiusM + Units.spacingXXS
        color: AppAppearance.controlBackgroundColor
        border.width: 2
        border.color: root.isSelected ? AppAppearance.accentColor : "transparent"

        ColumnLayout {
            id: content
            anchors.centerIn: parent
            spacing: Units.spacingS
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: root.emoji
                font.pixelSize: 32
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: Units.spacingXS
                Text {
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                DirtyDot {
                    objectName: "cardDirtyDot"
                    visible: root.isDirty
                }
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        onClicked: root.tapped()
    }
}
