import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A whole-list message of the channels page: a large symbol, a heading, a
// detail line and an optional action.
ColumnLayout {
    id: root

    required property string systemImage
    required property color symbolColor
    required property string title
    required property string detail
    property bool detailSelectable: false
    property string actionTitle: ""

    signal actionTriggered()

    spacing: Units.spacingM

    Item { Layout.preferredHeight: 40 - Units.spacingM }
    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        name: root.systemImage
        color: root.symbolColor
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: root.title
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontBody
    }
    TextEdit {
        objectName: "stateDetail"
        Layout.fillWidth: true
        Layout.leftMargin: 40
        Layout.rightMargin: 40
        horizontalAlignment: Text.AlignHCenter
        readOnly: true
        selectByMouse: root.detailSelectable
        text: root.detail
        color: AppAppearance.secondaryLabelColor
        selectionColor: AppAppearance.selectionBackgroundColor
        selectedTextColor: AppAppearance.labelColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.Wrap
    }
    SettingsButton {
        objectName: "stateActionButton"
        Layout.alignment: Qt.AlignHCenter
        visible: root.actionTitle.length > 0
        text: root.actionTitle
        onClicked: root.actionTriggered()
    }
    Item { Layout.preferredHeight: 40 - Units.spacingM }
}
