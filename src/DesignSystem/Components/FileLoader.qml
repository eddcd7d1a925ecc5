import QtQuick

// A view loaded from its file only while it is wanted, so a window compiles
// and builds none of it before then. Without keepsItem the view is dropped
// when no longer wanted and made anew the next time; with it, the view made
// once stays, with its state, and its owner hides it. The initial properties
// are read when the view is made; Qt.binding() values among them stay bound.
// Set `asynchronous` to make the view off the current frame.
Loader {
    id: root

    property url file
    property bool isWanted: false
    property bool keepsItem: false
    property var initialProperties: ({})

    function follow() {
        if (root.isWanted) {
            if (root.status === Loader.Null)
                root.setSource(root.file, root.initialProperties)
        } else if (!root.keepsItem) {
            root.source = ""
        }
    }

    // Followed from completion on: a value that only passes by while the
    // window is being built makes nothing.
    Component.onCompleted: {
        root.isWantedChanged.connect(root.follow)
        root.follow()
    }
}
