import QtQuick
import QtQuick.Window
import Zorvath.App
import Zorvath.DesignSystem

// The tray icon's popup: a small frameless window whose content is built anew
// each time it opens.
Window {
    id: popup

    // Null until the application hands it over.
    required property AppDelegate appDelegate
    // From the call to open until it closes; the content is made before the popup is placed.
    property bool isOpen: false
    // The app's window that had the keyboard when the popup opened; Esc hands it back.
    property Window returnFocusTo: null

    function dismiss() {
        const previous = popup.returnFocusTo
        close()
        previous?.requestActivate()
    }

    function toggle() {
        if (visible) {
            close()
            return
        }
        isOpen = true
        placeBesideTrayIcon()
        show()
        requestActivate()
    }

    // Without a tray icon the window manager's default place stays.
    function placeBesideTrayIcon() {
        const position = appDelegate ? appDelegate.trayPopupPosition(Qt.size(width, height)) : undefined
        if (!position)
            return
        x = position.x
        y = position.y
    }

    objectName: "trayPopup"
    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 250
    height: loader.item ? (loader.item as Item).implicitHeight : 200
    color: AppAppearance.windowBackgroundColor
    onActiveChanged: if (!active) close()
    onVisibleChanged: {
        if (!visible) {
            isOpen = false
            returnFocusTo = null
        }
    }

    Shortcut {
        sequence: "Esc"
        enabled: popup.visible
        onActivated: popup.dismiss()
    }

    // The content is loaded from its file each time the popup opens, so a
    // start compiles none of it.
    FileLoader {
        id: loader
        anchors.fill: parent
        // Holds the popup's keyboard, so Esc closes it as a click elsewhere does.
        focus: true
        Keys.onEscapePressed: popup.dismiss()
        file: Qt.resolvedUrl("MenuBarPopoverView.qml")
        isWanted: popup.isOpen
        initialProperties: ({ appDelegate: Qt.binding(() => popup.appDelegate) })
    }
    Connections {
        target: loader.item
        function onClose() { popup.close() }
        function onOpenDashboard() {
            if (popup.appDelegate)
                popup.appDelegate.openMainWindow()
            popup.close()
        }
        function onQuit() {
            if (popup.appDelegate)
                popup.appDelegate.quitApp()
        }
    }
}
