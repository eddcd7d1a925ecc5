import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Localization

// The first-run wizard. Its steps land with provisioning; until then it offers
// to finish so the window can move on to the dashboard.
Item {
    id: root

    property var viewModel
    signal finish()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("install.wizard.title", "Install Orvane")
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Button {
            objectName: "finishButton"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("install.action.finish", "Finish")
            onClicked: root.finish()
        }
    }
}
