import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The dashboard's error alert. It follows the view model's error; dismissing
// it clears the error. The dashboard makes it from its file at the first error.
Dialog {
    id: errorAlert

    required property DashboardViewModel viewModel

    function follow() {
        if (errorAlert.viewModel.showError)
            errorAlert.open()
        else
            errorAlert.close()
    }

    Connections {
        target: errorAlert.viewModel
        function onToastsChanged() { errorAlert.follow() }
    }
    Component.onCompleted: errorAlert.follow()

    objectName: "errorAlert"
    anchors.centerIn: parent
    modal: true
    width: Math.min((parent ? parent.width : 0) - 2 * Units.spacingXXL, 420)
    closePolicy: Popup.CloseOnEscape
    title: I18n.t("dashboard.alert.error")
    padding: Units.spacingL
    onClosed: errorAlert.viewModel.dismissError()

    T.Overlay.modal: ModalScrim {}
    background: Rectangle {
        radius: Units.radiusL
        color: AppAppearance.cardBackgroundColor
        border.color: AppAppearance.separatorColor
    }
    header: Text {
        padding: Units.spacingL
        bottomPadding: 0
        text: errorAlert.title
        font.pixelSize: Units.fontHeadline
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }
    contentItem: Text {
        text: errorAlert.viewModel.errorMessage
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        SettingsButton {
            Layout.margins: Units.spacingM
            prominent: true
            text: I18n.t("common.action.ok")
            onClicked: errorAlert.close()
        }
    }
}
