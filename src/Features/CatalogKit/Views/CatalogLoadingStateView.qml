import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A list that has nothing to show yet: what is being read, under a spinner
// where the kind shows one.
Item {
    id: root

    required property CatalogKindStyle kindStyle
    required property string text

    objectName: root.kindStyle.kindName + "LoadingState"
    implicitHeight: column.implicitHeight + 2 * root.kindStyle.stateMargin

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: Units.spacingM

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.kindStyle.loadingShowsSpinner
            running: root.visible && visible
            scale: 1.1
            implicitWidth: Units.iconXL
            implicitHeight: Units.iconXL
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            font.pixelSize: root.kindStyle.loadingTextSize
            color: AppAppearance.secondaryLabelColor
        }
    }
}
