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

    function toggle() {
        if (visible) {
            close()
            return
        }
        loader.active = false
        loader.active = true
        placeBesideTrayIcon()
        show()
        requestActivate()
    }

    // Without a known icon place the window manager's default stays.
    function placeBesideTrayIcon() {
        const position = appDelegate ? appDelegate.trayPopupPosition(Qt.size(width, height)) : undefined
        if (!position)
            return
        x = position.x
        y = position.y
    }

    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 250
    height: loader.item ? (loader.item as Item).implicitHeight : 200
    color: AppAppearance.windowBackgroundColor
    onActiveChanged: if (!active) close()

    // Loaded components read this view's ids. The linter of Qt 6.4 flags that
    // unless the components are bound to their context, and its Loader cannot
    // load bound components.
    // qmllint disable unqualified
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: MenuBarPopoverView {
            appDelegate: popup.appDelegate
            onClose: popup.close()
            onOpenDashboard: {
                if (popup.appDelegate)
                    popup.appDelegate.openMainWindow()
                popup.close()
            }
            onQuit: {
                if (popup.appDelegate)
                    popup.appDelegate.quitApp()
            }
        }
    }
    // qmllint enable unqualified
}
