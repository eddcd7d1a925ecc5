import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The main window's root view over the dashboard view model.
Item {
    id: root

    required property DashboardViewModel viewModel

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Units.spacingM

        BrandTextView { Layout.alignment: Qt.AlignHCenter }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("dashboard.title")
            color: AppAppearance.secondaryLabelColor
        }
    }
}
