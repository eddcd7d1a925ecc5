import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.App
import Zorvath.DesignSystem

// Shown while the machine is probed after sign-in.
Item {
    ColumnLayout {
        anchors.fill: parent
        spacing: Units.spacingXL

        Item { Layout.fillHeight: true }
        AppLogo {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
        }
        BrandTextView { Layout.alignment: Qt.AlignHCenter }
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true; scale: 1.1 }
        Item { Layout.fillHeight: true }
    }
}
