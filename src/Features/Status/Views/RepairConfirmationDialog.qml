import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A repair's confirmation, shown while `shown` is true. Cancel, Escape or a
// click outside cancels; the proceed button confirms.
Dialog {
    id: root

    required property bool shown
    required property string message
    required property string proceedTitle
    property bool destructive: false

    signal proceed()
    signal cancel()

    // Whichever way the dialog goes, the flag that shows it is cleared once.
    property bool answered: false

    function answer(proceeding: bool) {
        if (root.answered)
            return
        root.answered = true
        root.close()
        if (proceeding)
            root.proceed()
        else
            root.cancel()
    }

    onShownChanged: {
        if (root.shown) {
            root.answered = false
            root.open()
        } else {
            root.close()
        }
    }
    Component.onCompleted: {
        if (root.shown)
            root.open()
    }
    onClosed: root.answer(false)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 380
    padding: Units.spacingL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: Units.radiusL
        color: AppAppearance.cardBackgroundColor
        border.color: AppAppearance.separatorColor
    }
    header: Text {
        padding: Units.spacingL
        bottomPadding: 0
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontHeadline
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }
    contentItem: Text {
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        spacing: Units.spacingS
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: "repairCancel"
            Layout.bottomMargin: Units.spacingL
            small: true
            text: I18n.t("catalog.action.cancel")
            onClicked: root.answer(false)
        }
        SettingsButton {
            objectName: "repairProceed"
            Layout.bottomMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            small: true
            prominent: true
            tint: root.destructive ? AppAppearance.dangerColor : AppAppearance.accentColor
            text: root.proceedTitle
            onClicked: root.answer(true)
        }
    }
}
