import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// An action pill of the skill cards in its tone's colours (install and
// upgrade share the amber one). Its frame stays put when the label switches
// to a progress text; dimmed, it takes no clicks.
AbstractButton {
    id: root

    required property string title
    required property int tone
    property bool isDisabled: false

    implicitWidth: 92
    implicitHeight: 30
    enabled: !root.isDisabled
    opacity: root.isDisabled ? 0.55 : 1
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { shown: root.visualFocus; radius: root.height / 2 + Units.focusRingGap }

    contentItem: Text {
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.title
        font.pixelSize: 13
        font.weight: Font.Medium
        color: CatalogActionButtonStyle.foregroundColor(root.tone, AppAppearance.isDark)
    }
    background: Rectangle {
        radius: height / 2
        color: CatalogActionButtonStyle.backgroundColor(root.tone, AppAppearance.isDark, root.down)
        border.width: CatalogActionButtonStyle.borderWidth(root.tone)
        border.color: CatalogActionButtonStyle.borderColor(root.tone, AppAppearance.isDark, root.down)

        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.InOutQuad } }
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.InOutQuad } }
    }
}
