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
        show()
        requestActivate()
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
