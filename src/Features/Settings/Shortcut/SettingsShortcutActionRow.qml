import QtQuick
import Zorvath.Features.Settings
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A plain button around a row: the whole rectangle is clickable.
AbstractButton {
    id: root

    required property string title
    required property string systemImage
    property bool showsTrailingChevron: false
    property int role: SettingsShortcutRowRole.Normal

    implicitWidth: root.implicitContentWidth + root.leftPadding + root.rightPadding
    implicitHeight: root.implicitContentHeight + root.topPadding + root.bottomPadding
    hoverEnabled: true
    Accessible.name: root.title
    Accessible.role: Accessible.MenuItem
    Accessible.onPressAction: root.clicked()
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onDownPressed: root.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onUpPressed: root.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

    FocusRing { shown: root.visualFocus; radius: Units.radiusS + 2 }

    background: Rectangle {
        radius: Units.radiusS + 2
        color: Qt.rgba(0.10, 0.12, 0.16, root.down ? 0.10 : root.hovered ? 0.06 : 0)
    }
    contentItem: SettingsShortcutRowContent {
        title: root.title
        systemImage: root.systemImage
        showsTrailingChevron: root.showsTrailingChevron
        role: root.role
    }
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
}
