import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A whole-page message of the scheduled-jobs page, with an optional action.
ColumnLayout {
    id: root

    required property string systemImage
    required property string title
    required property string detail
    property string actionTitle: ""

    signal actionTriggered()

    spacing: Units.spacingM

    Item { Layout.preferredHeight: Units.spacingXL }
    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Units.iconXXL
        Layout.preferredHeight: Units.iconXXL
        name: root.systemImage
        color: root.systemImage === "exclamationmark.triangle" ? AppAppearance.warningColor
                                                                : AppAppearance.secondaryLabelColor
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: root.title
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontBody
    }
    Text {
        objectName: "stateDetail"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingXXL
        Layout.rightMargin: Units.spacingXXL
        horizontalAlignment: Text.AlignHCenter
        text: root.detail
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    SettingsButton {
        objectName: "stateActionButton"
        Layout.alignment: Qt.AlignHCenter
        visible: root.actionTitle.length > 0
        text: root.actionTitle
        onClicked: root.actionTriggered()
    }
    Item { Layout.preferredHeight: Units.spacingXL }
}
