import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem

// The frame of the rule sheets: a modal, centred, 420 wide, with a title, a
// form and a row of "Cancel" and the primary button. Escape cancels, Return
// presses the primary button while it is enabled.
Popup {
    id: sheet

    required property string title
    required property string primaryText
    property bool primaryEnabled: true
    default property alias formContent: formColumn.data

    signal primaryClicked()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    focus: true
    padding: Units.spacingXL - Units.spacingXS
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Units.radiusXL
        color: AppAppearance.windowBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor
    }
    T.Overlay.modal: ModalScrim {}

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && sheet.primaryEnabled
        onActivated: sheet.primaryClicked()
    }

    ColumnLayout {
        width: sheet.availableWidth
        spacing: Units.spacingL

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: sheet.title
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
        }
        ColumnLayout {
            id: formColumn
            Layout.fillWidth: true
            spacing: Units.spacingS
        }
        RowLayout {
            Layout.fillWidth: true
            SettingsButton {
                objectName: "sheetCancelButton"
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "sheetPrimaryButton"
                text: sheet.primaryText
                enabled: sheet.primaryEnabled
                prominent: true
                onClicked: sheet.primaryClicked()
            }
        }
    }
}
