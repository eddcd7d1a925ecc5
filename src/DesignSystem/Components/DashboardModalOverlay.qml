import QtQuick
import QtQuick.Templates as T
import Zorvath.DesignSystem

// A panel shown above the whole window on a dimming scrim. A tap on the scrim
// emits dismiss() unless dismissal is locked; taps on the panel and its 28 pt
// margin stay there. The caller decides when the overlay is there, through
// isPresented, so that its removal can still be seen. While presented it
// holds the keyboard: focus stays inside, Esc dismisses, and focus goes back
// to what had it once the overlay goes.
FocusScope {
    id: overlay

    property bool isPresented: true
    property bool isDismissDisabled: false
    // A question that must be answered ignores taps beside it; Esc still answers.
    property bool isTapDismissDisabled: isDismissDisabled
    property real scrimOpacity: 0.35
    property real verticalOffset: 0
    // How the panel grows in; a card may spring in instead of easing.
    property int insertionDuration: 180
    property int insertionEasing: Easing.OutQuad
    default property alias content: panel.data

    signal dismiss()

    anchors.fill: parent
    visible: isPresented || removal.running
    // A tap while it fades out no longer dismisses.
    enabled: isPresented

    property Item returnFocusTo: null
    // How that item had come by its focus: given back the same way, a
    // control reached by Tab shows its ring again.
    property int returnFocusReason: Qt.OtherFocusReason
    readonly property Item focusedItem: overlay.Window.activeFocusItem

    function contains(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === overlay)
                return true
        }
        return false
    }
    function takeFocus() {
        if (!overlay.contains(overlay.focusedItem)) {
            overlay.returnFocusTo = overlay.focusedItem
            overlay.returnFocusReason = (overlay.focusedItem as T.Control)?.focusReason ?? Qt.OtherFocusReason
        }
        overlay.forceActiveFocus()
    }
    function giveFocusBack() {
        if (overlay.returnFocusTo && overlay.contains(overlay.focusedItem))
            overlay.returnFocusTo.forceActiveFocus(overlay.returnFocusReason)
        overlay.returnFocusTo = null
    }

    // Tab past the last control comes back to the first. Taken back on the
    // next turn of the event loop: moving the focus inside its own change
    // would re-enter the binding that reports it.
    onFocusedItemChanged: {
        if (overlay.isPresented && overlay.focusedItem && !overlay.contains(overlay.focusedItem))
            focusReturn.restart()
    }
    Timer {
        id: focusReturn
        interval: 0
        onTriggered: {
            if (!overlay.isPresented || !overlay.focusedItem || overlay.contains(overlay.focusedItem))
                return
            const first = overlay.nextItemInFocusChain(true)
            if (overlay.contains(first))
                first.forceActiveFocus(Qt.TabFocusReason)
            else
                overlay.forceActiveFocus()
        }
    }
    Keys.onEscapePressed: {
        if (!overlay.isDismissDisabled)
            overlay.dismiss()
    }

    onIsPresentedChanged: {
        if (isPresented) {
            removal.stop()
            insertion.restart()
            takeFocus()
        } else {
            insertion.stop()
            removal.restart()
            giveFocusBack()
        }
    }
    Component.onCompleted: {
        if (isPresented) {
            insertion.start()
            takeFocus()
        }
    }

    // The pointer over the overlay is on it alone: what lies under it is
    // not hovered, so its tooltips do not show through.
    HoverHandler {
        blocking: true
    }

    Rectangle {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        color: AppAppearance.fixedBlack(1)
        opacity: overlay.scrimOpacity

        // Esc does the same; the scrim is no control of its own.
        Accessible.ignored: true
        TapHandler {
            onTapped: {
                if (!overlay.isTapDismissDisabled)
                    overlay.dismiss()
            }
        }
    }

    MouseArea {
        id: panelArea
        objectName: "panelArea"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: overlay.verticalOffset
        width: panel.childrenRect.width + 56
        height: panel.childrenRect.height + 56
        // Consumes taps on the panel and its margin so they never dismiss.
        onClicked: {}
        Accessible.ignored: true

        Item {
            id: panel
            x: 28
            y: 28
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    ParallelAnimation {
        id: insertion
        NumberAnimation {
            target: overlay; property: "scale"; from: 0.965; to: 1
            duration: overlay.insertionDuration; easing.type: overlay.insertionEasing
        }
        NumberAnimation { target: overlay; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutQuad }
    }

    // From wherever an interrupted insertion left it.
    ParallelAnimation {
        id: removal
        NumberAnimation { target: overlay; property: "scale"; to: 0.985; duration: 180; easing.type: Easing.OutQuad }
        NumberAnimation { target: overlay; property: "opacity"; to: 0; duration: 180; easing.type: Easing.OutQuad }
    }
}
