import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// The search box of the catalog pages. `text` is the caller's search text;
// the field never trims or filters it.
Rectangle {
    id: root

    property string placeholder
    property alias text: field.text
    property real cornerRadius: 8
    property string clearHelp: "Clear search"

    implicitHeight: 34
    implicitWidth: 240
    radius: cornerRadius
    color: AppAppearance.controlBackgroundColor
    border.width: 1
    border.color: AppAppearance.primary(AppAppearance.isDark ? 0.10 : 0.06)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        spacing: 9

        SymbolIcon {
            name: "magnifyingglass"
            color: AppAppearance.secondaryLabelColor
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
        }

        TextField {
            id: field
            objectName: "searchTextField"
            Layout.fillWidth: true
            placeholderText: root.placeholder
            placeholderTextColor: AppAppearance.secondaryLabelColor
            color: AppAppearance.labelColor
            font.pixelSize: 15
            background: null
            padding: 0
        }

        AbstractButton {
            id: clearButton
            objectName: "clearButton"
            visible: field.text !== ""
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            onClicked: field.text = ""
            contentItem: SymbolIcon {
                name: "xmark.circle.fill"
                color: AppAppearance.secondaryLabelColor
            }
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: root.clearHelp
            }
        }
    }
}
