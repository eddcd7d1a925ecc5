import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// Shown while the machine is probed after sign-in.
Item {
    ColumnLayout {
        anchors.fill: parent
        spacing: Units.spacingXL

        Item { Layout.fillHeight: true }
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
            source: "qrc:/Images/Logo1.svg"
            sourceSize.width: 320
            sourceSize.height: 320
            fillMode: Image.PreserveAspectFit
        }
        BrandTextView { Layout.alignment: Qt.AlignHCenter }
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true; scale: 1.1 }
        Item { Layout.fillHeight: true }
    }
}
