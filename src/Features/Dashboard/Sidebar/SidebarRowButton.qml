import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A fixed row of the sidebar's main list: icon and title on the sidebar highlight.
AbstractButton {
    id: button

    required property string title
    required property string symbol
    property bool isSelected: false
    property bool isDark: AppAppearance.isDark

    Layout.fillWidth: true
    implicitHeight: Units.fontBodyLarge + 2 * 7 + 4
    hoverEnabled: true
    Accessible.name: title

    background: Rectangle {
        radius: Units.radiusM
        color: Qt.alpha(AppAppearance.primaryColor, button.isSelected ? (button.isDark ? 0.15 : 0.085)
                                                       : button.hovered ? (button.isDark ? 0.10 : 0.058) : 0)
        Behavior on color { ColorAnimation { duration: Units.durationFast } }
    }
    contentItem: RowLayout {
        spacing: Units.spacingS + Units.spacingXXS

        Item {
            Layout.leftMargin: Units.spacingS
            implicitWidth: 18
            implicitHeight: 18
            SymbolIcon {
                anchors.centerIn: parent
                width: Units.iconM
                height: Units.iconM
                name: button.symbol
                color: AppAppearance.labelColor
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.rightMargin: Units.spacingS
            text: button.title
            font.pixelSize: Units.fontBodyLarge
            color: AppAppearance.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
