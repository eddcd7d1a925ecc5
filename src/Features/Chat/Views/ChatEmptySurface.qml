import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A chat without messages: the greeting and the composer, centred.
Item {
    id: root

    property int columnMaxWidth: 820

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -Units.spacingXXL
        width: Math.min(root.width - 2 * Units.spacingXXL, root.columnMaxWidth)
        spacing: Units.spacingXL

        Label {
            objectName: "chatGreeting"
            Layout.fillWidth: true
            text: qsTr("What should we build today?")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontLargeTitle
            color: AppAppearance.labelColor
        }
        ChatComposerSlot {
            Layout.fillWidth: true
        }
    }
}
