import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Localization

// The main window's root view over the dashboard view model.
Item {
    id: root

    property var viewModel

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        BrandTextView { Layout.alignment: Qt.AlignHCenter }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("dashboard.title", "Dashboard")
            opacity: 0.6
        }
    }
}
