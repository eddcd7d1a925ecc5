import QtQuick
import QtQuick.Window
import Zorvath.DesignSystem

// The tray icon's popup: a small frameless window whose content is built anew
// each time it opens.
Window {
    id: popup

    property var delegate: null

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
        const position = delegate ? delegate.trayPopupPosition(Qt.size(width, height)) : undefined
        if (!position)
            return
        x = position.x
        y = position.y
    }

    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 250
    height: loader.item ? loader.item.implicitHeight : 200
    color: AppAppearance.windowBackgroundColor
    onActiveChanged: if (!active) close()

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: MenuBarPopoverView {
            delegate: popup.delegate
            onClose: popup.close()
            onOpenDashboard: {
                if (popup.delegate)
                    popup.delegate.openMainWindow()
                popup.close()
            }
        }
    }
}
