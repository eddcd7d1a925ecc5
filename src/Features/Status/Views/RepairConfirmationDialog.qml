import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// A repair's confirmation, shown while `shown` is true. Cancel, Escape or a
// click outside cancels; the proceed button confirms.
ConfirmationDialog {
    id: root

    required property bool shown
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

    buttons: [
        SettingsButton {
            objectName: "repairCancel"
            small: true
            text: I18n.t("catalog.action.cancel")
            onClicked: root.answer(false)
        },
        SettingsButton {
            objectName: "repairProceed"
            small: true
            prominent: true
            tint: root.destructive ? AppAppearance.dangerColor : AppAppearance.accentColor
            text: root.proceedTitle
            onClicked: root.answer(true)
        }
    ]
}
