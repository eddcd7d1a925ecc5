import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// One feature of the welcome page: a symbol, a title and a description that
// wraps under the title while the symbol stays at the top.
RowLayout {
    id: root

    required property string icon
    required property string title
    required property string description

    spacing: Units.spacingL

    Item {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: Units.iconXL + Units.spacingXXS
        Layout.preferredHeight: Units.iconXL
        SymbolIcon {
            anchors.centerIn: parent
            width: Units.iconL + Units.spacingXS
            height: width
            name: root.icon
            color: AppAppearance.infoColor
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: Units.spacingXS
        Label {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.description
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
        }
    }
}
