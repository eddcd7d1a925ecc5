pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// Opens a file or folder dialog made from its file at each use; the file
// opens its dialog once made. A dialog that cannot load (Qt's own dialog
// lacking a module, a file that does not compile) shows an alert with what
// failed instead: opening it anyway would crash the app.
Item {
    id: root

    // What kept the last dialog from opening; empty after one that opened.
    property string failure: ""
    readonly property QtObject dialog: root.made
    // The alert of the last failure, made at the first.
    readonly property ConfirmationDialog alert: root.madeAlert

    property QtObject made: null
    property ConfirmationDialog madeAlert: null

    function open(file, properties) {
        if (root.made) {
            root.made.destroy()
            root.made = null
        }
        const problem = FileDialogSupport.loadProblem()
        if (problem !== "") {
            root.fail(problem)
            return
        }
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            root.fail(component.errorString())
            return
        }
        const object = component.createObject(root, properties)
        if (!object) {
            root.fail(component.errorString())
            return
        }
        root.failure = ""
        root.made = object
    }

    function fail(problem) {
        console.warn("A file dialog could not open:", problem)
        root.failure = problem.trim()
        if (!root.madeAlert)
            root.madeAlert = alertComponent.createObject(root) as ConfirmationDialog
        root.madeAlert.open()
    }

    Component {
        id: alertComponent
        ConfirmationDialog {
            id: alert
            objectName: "fileDialogFailure"
            title: I18n.t("dialog.fileDialogFailed.title")
            message: I18n.t("dialog.fileDialogFailed.message") + "\n\n" + root.failure
            buttons: [
                SettingsButton {
                    objectName: "fileDialogFailureOk"
                    small: true
                    text: I18n.t("common.action.ok")
                    onClicked: alert.close()
                }
            ]
        }
    }
}
