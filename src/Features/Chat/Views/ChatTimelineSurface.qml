import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
import Zorvath.Localization

// The scrolling timeline of the chat page. It follows the newest row while the
// user stays at the bottom, stops when the user scrolls up, offers a jump back
// and flashes a message that was jumped to.
Item {
    id: root

    enum AutoScrollMode { FollowingBottom, UserDetached }

    required property ChatTimelineListModel timelineModel
    // Shared by the answers' web views; without it rich answers use the Markdown view.
    property MarkdownWebContext webContext: null
    property int columnMaxWidth: 820
    // Keys reach the timeline only while its page is the one shown.
    property bool keysActive: true
    // The open chat, all its messages (shown or not) and how many older ones
    // are not shown.
    property string sessionId: ""
    property int messageCount: 0
    property int hiddenEarlierCount: 0

    property int autoScrollMode: ChatTimelineSurface.FollowingBottom
    property bool isAtBottom: true
    property string highlightedMessageId: ""
    property bool highlightFlashOn: false
    readonly property bool shouldFollowBottom: autoScrollMode !== ChatTimelineSurface.UserDetached
    readonly property alias list: list
    // The message column: centred, at most columnMaxWidth, 20 points from the edges.
    readonly property real columnWidth: Math.max(0, Math.min(width - 2 * (Units.spacingL + Units.spacingXS), columnMaxWidth))

    // The bottom tolerance: this close to the newest row counts as the bottom.
    readonly property real bottomTolerance: Units.spacingXL
    // Set once the surface first has a size. A list laid out with no size
    // builds every row it has, each with no height, until one fills it.
    property bool hasBeenSized: false

    // The load-earlier and jump buttons are made the first time they show,
    // then kept, so a chat nobody scrolls builds neither.
    readonly property bool offersEarlier: hiddenEarlierCount > 0
    readonly property bool offersJump: autoScrollMode === ChatTimelineSurface.UserDetached && !isAtBottom

    signal retryConnection(string messageId)
    signal confirmEditResend(string messageId, string text)
    signal openFileReference(string path)
    signal inlineEditingChanged(bool editing)
    signal loadEarlierRequested()

    function followBottomFromUserAction() {
        autoScrollMode = ChatTimelineSurface.FollowingBottom
    }

    function detach() {
        autoScrollMode = ChatTimelineSurface.UserDetached
    }

    function jumpToBottom() {
        followBottomFromUserAction()
        scrollToBottom(true)
    }

    function scrollToBottomIfAllowed() {
        if (autoScrollMode === ChatTimelineSurface.UserDetached || list.count === 0)
            return
        scrollToBottom(true)
    }

    // The newest row is the list's first: the list runs from the bottom up.
    function scrollToBottom(animated) {
        scrollAnimation.stop()
        const from = list.contentY
        list.positionViewAtBeginning()
        animateFrom(from, animated, Easing.OutCubic)
        scrollAnimation.towardsBottom = scrollAnimation.running
    }

    // The list is already where it should end up: it moves back to `from` and
    // glides to the new place.
    function animateFrom(from, animated, easing) {
        const to = list.contentY
        if (!animated || from === to)
            return
        list.contentY = from
        scrollAnimation.to = to
        scrollAnimation.duration = Units.durationNormal
        scrollAnimation.easing.type = easing
        scrollAnimation.start()
    }

    // The user asked for an older row: following the bottom would pull it away.
    function scrollRowToTop(row) {
        detach()
        scrollAnimation.stop()
        const from = list.contentY
        list.positionViewAtIndex(row, ListView.End)
        animateFrom(from, true, Easing.InOutQuad)
        scrollAnimation.settleOn(row, ListView.End)
    }

    // Older rows come in above: the row that was first stays at the top.
    function loadEarlier() {
        const firstId = navigator.messageIdAt(0)
        loadEarlierRequested()
        if (firstId === "")
            return
        Qt.callLater(() => {
            const row = listRow(navigator.messageRow(firstId))
            if (row >= 0)
                list.positionViewAtIndex(row, ListView.End)
        })
    }

    // The list's row of a timeline row, or -1.
    function listRow(timelineRow) {
        return newestFirst.fromSourceRow(timelineRow)
    }

    // Called on a session switch with the new chat.
    function beginRenderObservation(newSessionId, newMessageCount) {
        renderObservation.beginRenderObservation(newSessionId, newMessageCount)
    }

    // A switched-to chat opens at its newest messages, in the first frame:
    // the list starts at its bottom, so no later jump is needed.
    function showSwitchedChatAtBottom() {
        followBottomFromUserAction()
        scrollToBottom(false)
        renderObservation.logScheduledBottomScroll("0.00", sessionId, messageCount)
    }

    function settleAfterSuppressedSwitch() {
        autoScrollMode = ChatTimelineSurface.FollowingBottom
    }

    // Scrolls a user message to the middle and flashes it. Unknown ids and
    // other roles' messages change nothing.
    function jumpToUserMessage(messageId) {
        if (list.count === 0)
            return false
        const row = listRow(navigator.userMessageRow(messageId))
        if (row < 0)
            return false
        detach()
        scrollAnimation.stop()
        const from = list.contentY
        list.positionViewAtIndex(row, ListView.Center)
        animateFrom(from, true, Easing.InOutQuad)
        scrollAnimation.settleOn(row, ListView.Center)
        highlightStart.messageId = messageId
        highlightStart.restart()
        return true
    }

    function triggerHighlight(messageId) {
        flash.stop()
        showHighlight(messageId, false)
        flash.step = 0
        flash.start()
    }

    function showHighlight(messageId, flashOn) {
        highlightedMessageId = messageId
        highlightFlashOn = flashOn
        navigator.setHighlight(messageId, flashOn)
    }

    function isHighlighted(messageId) {
        return highlightFlashOn && highlightedMessageId === messageId
    }

    function distanceFromBottom() {
        return list.originY + list.contentHeight + list.bottomMargin - list.height - list.contentY
    }

    function reportPosition() {
        const fits = list.contentHeight <= list.height + 1
        const atBottom = fits || distanceFromBottom() <= bottomTolerance
        if (atBottom === isAtBottom)
            return
        isAtBottom = atBottom
        if (atBottom && autoScrollMode === ChatTimelineSurface.UserDetached)
            autoScrollMode = ChatTimelineSurface.FollowingBottom
    }

    // Sticky: a surface hidden or squeezed to no size later keeps its rows.
    function noteSize() {
        if (!hasBeenSized && width > 0 && height > 0)
            hasBeenSized = true
    }

    onWidthChanged: noteSize()
    onHeightChanged: noteSize()
    Component.onCompleted: noteSize()

    ChatTimelineNavigator {
        id: navigator
        model: root.timelineModel
    }

    ReversedRowsModel {
        id: newestFirst
        sourceModel: root.timelineModel
    }

    ChatRenderObservation {
        id: renderObservation
    }

    // Every message of the chat counts, shown or not: loading earlier ones
    // changes the rows but not this.
    onMessageCountChanged: {
        renderObservation.logChatMessagesCountChanged(sessionId, messageCount)
        if (shouldFollowBottom)
            countFollow.restart()
    }

    ListView {
        id: list
        objectName: "chatTimelineList"
        anchors.fill: parent
        // From the bottom up, newest first: a reset builds the rows at the
        // bottom, the ones on screen, and rows growing or coming in above
        // leave the bottom where it is.
        model: root.hasBeenSized ? newestFirst : null
        verticalLayoutDirection: ListView.BottomToTop
        clip: true
        spacing: Units.spacingL
        topMargin: Units.spacingS + Units.spacingL
        // Room under the newest row, as part of the content so that the end
        // of the list is the end of that room.
        header: Item { height: Units.spacingXL + Units.spacingL }
        // The footer, above the oldest row, reads the surface by id (Qt 6.4 cannot bind it).
        // qmllint disable unqualified
        footer: Item {
            width: list.width
            height: root.offersEarlier ? loadEarlier.height + Units.spacingXS + list.spacing : 0
            visible: root.offersEarlier
            FileLoader {
                id: loadEarlier
                anchors.horizontalCenter: parent.horizontalCenter
                y: Units.spacingXS
                isWanted: root.offersEarlier
                keepsItem: true
                sourceComponent: Button {
                    id: loadEarlierButton
                    objectName: "loadEarlierButton"
                    text: I18n.formatCount("dashboard.chat.loadEarlier", undefined, root.hiddenEarlierCount)
                    font.pixelSize: Units.fontSmall
                    font.weight: Font.Medium
                    topPadding: Units.spacingXS + 1
                    bottomPadding: Units.spacingXS + 1
                    leftPadding: Units.spacingM
                    rightPadding: Units.spacingM
                    onClicked: root.loadEarlier()
                    contentItem: Label {
                        text: loadEarlierButton.text
                        font: loadEarlierButton.font
                        color: AppAppearance.secondaryLabelColor
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: loadEarlierButton.hovered ? AppAppearance.hoverBackgroundColor
                                                         : AppAppearance.controlFillColor
                    }
                }
            }
        }
        // qmllint enable unqualified
        // Rows scrolled out are kept for the next rows to come in: long chats
        // scroll without building a row per message. No rows are built ahead
        // out of view: each costs as much memory as one shown, and building
        // them made every scroll step dearer than the row it brings in.
        reuseItems: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { id: scrollBar }

        // Delegates read the list and the surface by id (Qt 6.4 cannot bind them).
        // qmllint disable unqualified
        // Chosen by the author, which never changes: a reply's row changes
        // kind (waiting, answer, notice) inside itself, as Qt 6.4's chooser
        // does not choose again when a row's kind changes.
        delegate: DelegateChooser {
            role: "role"
            DelegateChoice {
                roleValue: ChatTimelineListModel.MessageRole.User
                ChatBubble {
                    required content
                    x: (list.width - width) / 2
                    width: root.columnWidth
                    webContext: root.webContext
                    offersEditResend: true
                    offersRetry: true
                    ListView.onPooled: pooled = true
                    ListView.onReused: resetForReuse()
                    onConfirmEditResend: (messageId, text) => root.confirmEditResend(messageId, text)
                    onRetryConnection: messageId => root.retryConnection(messageId)
                    onOpenFileReference: path => root.openFileReference(path)
                    onInlineEditingChanged: editing => root.inlineEditingChanged(editing)
                }
            }
            DelegateChoice {
                ChatTimelineReplyRow {
                    width: list.width
                    columnWidth: root.columnWidth
                    columnMaxWidth: root.columnMaxWidth
                    webContext: root.webContext
                    ListView.onPooled: pooled = true
                    ListView.onReused: resetForReuse()
                    onConfirmEditResend: (messageId, text) => root.confirmEditResend(messageId, text)
                    onRetryConnection: messageId => root.retryConnection(messageId)
                    onOpenFileReference: path => root.openFileReference(path)
                    onInlineEditingChanged: editing => root.inlineEditingChanged(editing)
                    onViewResult: targetId => {
                        const row = root.listRow(navigator.messageRow(targetId))
                        if (row >= 0)
                            root.scrollRowToTop(row)
                    }
                }
            }
        }
        // qmllint enable unqualified

        onContentYChanged: root.reportPosition()
        onHeightChanged: root.reportPosition()
        // A streaming reply grows its row, and rows settle their height once
        // laid out: stay with the bottom while following. Only from within a
        // screen of it: far up, each jump to the end lays out new rows, whose
        // heights move the end again, until every row of a long chat is built.
        // Placing the list lays out rows, which changes the content height
        // again: that change is not followed a second time.
        property bool followingContentHeight: false
        onContentHeightChanged: {
            if (root.shouldFollowBottom && !followingContentHeight && !scrollAnimation.running && !list.moving
                    && root.distanceFromBottom() <= list.height) {
                followingContentHeight = true
                list.positionViewAtBeginning()
                followingContentHeight = false
            }
            root.reportPosition()
        }
        // Dragging the content or the bar towards older rows leaves the bottom too.
        onMovementStarted: {
            if (list.verticalVelocity < 0 || scrollBar.pressed)
                root.detach()
        }
    }

    // A wheel turn that scrolls towards older rows stops following: in Qt a
    // positive vertical delta moves the content up, whatever the device's
    // natural-scrolling setting. The event still reaches the list.
    MouseArea {
        anchors.fill: list
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.pixelDelta.y
            if (delta > 0)
                root.detach()
            wheel.accepted = false
        }
    }

    Shortcut {
        sequences: ["Ctrl+End"]
        enabled: root.keysActive && root.visible && list.count > 0
        onActivated: root.jumpToBottom()
    }

    NumberAnimation {
        id: scrollAnimation
        // Rows are laid out, and their heights known, only as the glide passes
        // them: it ends by placing its target row (or the bottom) once more.
        property bool towardsBottom: false
        property int targetRow: -1
        property int targetMode: ListView.Beginning
        function settleOn(row, mode) {
            targetRow = row
            targetMode = mode
            if (!running)
                list.positionViewAtIndex(row, mode)
        }
        target: list
        property: "contentY"
        onStarted: {
            towardsBottom = false
            targetRow = -1
        }
        onFinished: {
            if (towardsBottom && root.shouldFollowBottom)
                list.positionViewAtBeginning()
            else if (targetRow >= 0 && targetRow < list.count)
                list.positionViewAtIndex(targetRow, targetMode)
            towardsBottom = false
            targetRow = -1
        }
    }

    Timer {
        id: countFollow
        objectName: "countFollowTimer"
        interval: 150
        onTriggered: root.scrollToBottomIfAllowed()
    }

    Timer {
        id: highlightStart
        objectName: "highlightStartTimer"
        property string messageId: ""
        interval: 180
        onTriggered: root.triggerHighlight(messageId)
    }

    // Three flashes (on, off six times), then the highlight clears.
    Timer {
        id: flash
        property int step: 0
        interval: 170
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            if (step < 6) {
                root.showHighlight(root.highlightedMessageId, step % 2 === 0)
                step += 1
                return
            }
            stop()
            root.showHighlight("", false)
        }
    }

    // qmllint disable unqualified
    // The button reads the surface by id.
    FileLoader {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.spacingM
        visible: root.offersJump
        isWanted: root.offersJump
        keepsItem: true
        sourceComponent: Button {
            id: jumpButton
            objectName: "jumpToLatestButton"
            text: I18n.t("dashboard.chat.jumpToLatest")
            font.pixelSize: Units.fontSmall
            padding: Units.spacingS
            leftPadding: Units.spacingM
            rightPadding: Units.spacingM
            onClicked: root.jumpToBottom()
            contentItem: Label {
                text: jumpButton.text
                font: jumpButton.font
                color: AppAppearance.labelColor
            }
            background: Rectangle {
                radius: height / 2
                color: jumpButton.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.cardBackgroundColor
                border.color: AppAppearance.separatorColor
            }
        }
    }
    // qmllint enable unqualified
}
