import QtQuick
import Zorvath.DesignSystem

// Opens a file or folder dialog made from its file at each use; the file
// opens its dialog once made. A dialog that cannot load (Qt's own dialog
// lacking a module, a file that does not compile) shows an alert with what
// failed instead: opening it anyway would crash the app.
Item {
    id: root

    // What kept the last dialog from opening; empty after one that opened.
    property string failure: ""
    readonly property QtObject dialog: root.made
    // The alert of the last failure (a FileDialogFailedAlert), made from its
    // file at each failure so a window that opens no dialog compiles none.
    readonly property QtObject alert: root.madeAlert

    property QtObject made: null
    property QtObject madeAlert: null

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
        if (root.madeAlert)
            root.madeAlert.destroy()
        root.madeAlert = Qt.createComponent(Qt.resolvedUrl("FileDialogFailedAlert.qml"))
                           .createObject(root, { failure: root.failure })
    }
}
