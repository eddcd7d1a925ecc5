import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A still placeholder for a list that has not been loaded yet: a symbol, a
// message and, when given, a detail line.
Item {
    id: root

    required property string title
    required property string systemImage
    property string detail: ""

    implicitWidth: column.implicitWidth + 80
    implicitHeight: column.implicitHeight + 80

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, root.width - 80)
        spacing: 10

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            name: root.systemImage
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.title
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "loadingDetail"
            Layout.fillWidth: true
            visible: root.detail.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.detail
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
