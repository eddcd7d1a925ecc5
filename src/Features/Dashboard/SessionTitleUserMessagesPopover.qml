import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The open chat's title as a chip. Hovering it opens the list of the user's
// messages right under it; the list stays while the pointer moves into it,
// closes shortly after the pointer left both, and at once on a pick.
Item {
    id: root

    required property string title
    required property SessionTitleUserMessageListModel messages

    signal tapMessage(string messageId)

    readonly property bool isTitleHovering: chipHover.hovered
    property bool isPanelHovering: false
    readonly property int closeDelayMs: 180

    implicitWidth: chip.implicitWidth
    implicitHeight: chip.implicitHeight

    onIsTitleHoveringChanged: {
        if (root.isTitleHovering) {
            closeTimer.stop()
            presentTimer.restart()
        } else {
            closeTimer.restart()
        }
    }
    onIsPanelHoveringChanged: {
        if (root.isPanelHovering)
            closeTimer.stop()
        else
            closeTimer.restart()
    }

    function present() {
        if (!root.isTitleHovering || root.messages.count === 0 || root.width <= 0 || !root.Window.window)
            return
        root.openPanel()
    }

    // The list is made from its file the first time it opens, then kept.
    function openPanel() {
        panelHost.isWanted = true
        const panel = panelHost.item as SessionTitleUserMessagesPanel
        panel.open()
    }

    function closePanel() {
        (panelHost.item as SessionTitleUserMessagesPanel)?.close()
    }

    function closeImmediately() {
        closeTimer.stop()
        root.closePanel()
    }

    // A list emptied while the pointer is elsewhere closes at once.
    Connections {
        target: root.messages
        function onCountChanged() {
            if (root.messages.count === 0 && !root.isTitleHovering && !root.isPanelHovering)
                root.closeImmediately()
        }
    }

    // The next turn of the event loop: the hover may have ended by then.
    Timer {
        id: presentTimer
        interval: 0
        onTriggered: root.present()
    }

    Timer {
        id: closeTimer
        interval: root.closeDelayMs
        onTriggered: {
            if (!root.isTitleHovering && !root.isPanelHovering)
                root.closePanel()
        }
    }

    Rectangle {
        id: chip
        objectName: "sessionTitleChip"
        anchors.fill: parent
        implicitWidth: Math.min(titleText.implicitWidth, 320) + 2 * (Units.spacingS + Units.spacingXXS)
        implicitHeight: titleText.implicitHeight + 2 * (Units.spacingXS + 1)
        radius: Units.radiusM
        color: Qt.alpha(AppAppearance.secondaryLabelColor, root.isTitleHovering ? 0.14 : 0.08)
        border.color: Qt.alpha(AppAppearance.secondaryLabelColor, root.isTitleHovering ? 0.22 : 0.12)

        Behavior on color { ColorAnimation { duration: Units.durationFast } }
        // The open chat's title, read as the page's heading.
        Accessible.role: Accessible.Heading
        Accessible.name: root.title

        Text {
            id: titleText
            objectName: "sessionTitleText"
            anchors.verticalCenter: parent.verticalCenter
            x: Units.spacingS + Units.spacingXXS
            width: parent.width - 2 * x
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        HoverHandler { id: chipHover }
    }

    FileLoader {
        id: panelHost
        file: Qt.resolvedUrl("SessionTitleUserMessagesPanel.qml")
        keepsItem: true
        initialProperties: ({ parent: root, messages: Qt.binding(() => root.messages) })
    }
    Connections {
        target: panelHost.item as SessionTitleUserMessagesPanel
        function onTapMessage(messageId: string) {
            root.closeImmediately()
            root.tapMessage(messageId)
        }
        function onPanelHoverChanged(hovering: bool) { root.isPanelHovering = hovering }
    }
}
