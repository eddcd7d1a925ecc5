import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Localization

// The scrolling timeline of the chat page. It follows the newest row while the
// user stays at the bottom, stops when the user scrolls up, offers a jump back
// and flashes a message that was jumped to.
Item {
    id: root

    enum AutoScrollMode { FollowingBottom, UserDetached, SessionJumping }

    required property ChatTimelineListModel timelineModel
    property int columnMaxWidth: 820

    property int autoScrollMode: ChatTimelineSurface.FollowingBottom
    property bool isAtBottom: true
    property int scheduledBottomScrollGeneration: 0
    property string highlightedMessageId: ""
    property bool highlightFlashOn: false
    readonly property bool shouldFollowBottom: autoScrollMode !== ChatTimelineSurface.UserDetached
    readonly property alias list: list

    // The bottom tolerance: this close to the newest row counts as the bottom.
    readonly property real bottomTolerance: Units.spacingXL

    signal retryConnection(string messageId)

    function followBottomFromUserAction() {
        autoScrollMode = ChatTimelineSurface.FollowingBottom
        scheduledBottomScrollGeneration += 1
    }

    function detach() {
        autoScrollMode = ChatTimelineSurface.UserDetached
        scheduledBottomScrollGeneration += 1
    }

    function jumpToBottom() {
        followBottomFromUserAction()
        scrollToBottom(true)
    }

    function scrollToBottomIfAllowed(generation) {
        if (generation !== undefined && generation !== scheduledBottomScrollGeneration)
            return
        if (autoScrollMode === ChatTimelineSurface.UserDetached || list.count === 0)
            return
        scrollToBottom(autoScrollMode === ChatTimelineSurface.FollowingBottom)
    }

    function scrollToBottom(animated) {
        scrollAnimation.stop()
        const from = list.contentY
        list.positionViewAtEnd()
        const to = list.contentY
        if (!animated || from === to)
            return
        list.contentY = from
        scrollAnimation.to = to
        scrollAnimation.duration = Units.durationNormal
        scrollAnimation.easing.type = Easing.OutCubic
        scrollAnimation.start()
    }

    // A session switch settles the view at the bottom in a few timed steps.
    function scheduleSessionSwitchScrollToBottom() {
        autoScrollMode = ChatTimelineSurface.SessionJumping
        scheduledBottomScrollGeneration += 1
        sessionSwitchSteps.generation = scheduledBottomScrollGeneration
        sessionSwitchSteps.step = 0
        sessionSwitchSteps.restart()
    }

    function settleAfterSuppressedSwitch() {
        scheduledBottomScrollGeneration += 1
        autoScrollMode = ChatTimelineSurface.FollowingBottom
    }

    // Scrolls a user message to the middle and flashes it. Unknown ids and
    // other roles' messages change nothing.
    function jumpToUserMessage(messageId) {
        if (list.count === 0)
            return false
        const row = navigator.userMessageRow(messageId)
        if (row < 0)
            return false
        detach()
        scrollAnimation.stop()
        const from = list.contentY
        list.positionViewAtIndex(row, ListView.Center)
        const to = list.contentY
        list.contentY = from
        scrollAnimation.to = to
        scrollAnimation.duration = Units.durationNormal
        scrollAnimation.easing.type = Easing.InOutQuad
        scrollAnimation.start()
        highlightStart.messageId = messageId
        highlightStart.restart()
        return true
    }

    function triggerHighlight(messageId) {
        flash.stop()
        highlightedMessageId = messageId
        highlightFlashOn = false
        flash.step = 0
        flash.start()
    }

    function isHighlighted(messageId) {
        return highlightFlashOn && highlightedMessageId === messageId
    }

    function reportPosition() {
        const fits = list.contentHeight <= list.height + 1
        const distance = list.originY + list.contentHeight - list.height - list.contentY
        const atBottom = fits || distance <= bottomTolerance
        if (atBottom === isAtBottom)
            return
        isAtBottom = atBottom
        if (atBottom && autoScrollMode === ChatTimelineSurface.UserDetached)
            autoScrollMode = ChatTimelineSurface.FollowingBottom
    }

    ChatTimelineNavigator {
        id: navigator
        model: root.timelineModel
    }

    ListView {
        id: list
        objectName: "chatTimelineList"
        anchors.fill: parent
        model: root.timelineModel
        clip: true
        spacing: Units.spacingL
        topMargin: Units.spacingS + Units.spacingL
        bottomMargin: Units.spacingXL + Units.spacingL
        reuseItems: true
        cacheBuffer: height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { id: scrollBar }

        // Delegates read the list and the surface by id (Qt 6.4 cannot bind them).
        // qmllint disable unqualified
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: ChatTimelineRowKind.BackgroundNotice
                BackgroundTaskNotification {
                    width: list.width
                    columnMaxWidth: root.columnMaxWidth
                    onViewResult: targetId => {
                        const row = navigator.messageRow(targetId)
                        if (row >= 0)
                            list.positionViewAtIndex(row, ListView.Beginning)
                    }
                }
            }
            DelegateChoice {
                roleValue: ChatTimelineRowKind.Loading
                ThinkingIndicator {
                    width: list.width
                    columnMaxWidth: root.columnMaxWidth
                    onRetry: messageId => root.retryConnection(messageId)
                }
            }
            DelegateChoice {
                ChatTimelineRowPlaceholder {
                    width: list.width
                    columnMaxWidth: root.columnMaxWidth
                    highlighted: root.isHighlighted(messageId)
                }
            }
        }
        // qmllint enable unqualified

        onContentYChanged: root.reportPosition()
        onHeightChanged: root.reportPosition()
        // A streaming reply grows its row: stay with it while following.
        onContentHeightChanged: {
            if (root.autoScrollMode === ChatTimelineSurface.FollowingBottom && root.isAtBottom
                    && !scrollAnimation.running && !list.moving)
                list.positionViewAtEnd()
            root.reportPosition()
        }
        onCountChanged: {
            if (root.shouldFollowBottom)
                countFollow.restart()
        }
        // Dragging the content or the bar up leaves the bottom too.
        onMovementStarted: {
            if (list.verticalVelocity < 0 || scrollBar.pressed)
                root.detach()
        }
    }

    // Wheel turns that scroll towards older rows stop following; the event
    // still reaches the list.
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

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
    }

    Timer {
        id: countFollow
        interval: 150
        onTriggered: root.scrollToBottomIfAllowed()
    }

    Timer {
        id: sessionSwitchSteps
        property int generation: 0
        property int step: 0
        readonly property var delays: [50, 200, 450]
        interval: delays[step]
        onTriggered: {
            root.scrollToBottomIfAllowed(generation)
            if (step < delays.length - 1) {
                step += 1
                restart()
            } else if (generation === root.scheduledBottomScrollGeneration
                       && root.autoScrollMode === ChatTimelineSurface.SessionJumping) {
                root.autoScrollMode = ChatTimelineSurface.FollowingBottom
            }
        }
    }

    Timer {
        id: highlightStart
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
                root.highlightFlashOn = step % 2 === 0
                step += 1
                return
            }
            stop()
            root.highlightFlashOn = false
            root.highlightedMessageId = ""
        }
    }

    Component.onCompleted: {
        if (list.count > 0 && shouldFollowBottom)
            appearSteps.start()
    }

    Timer {
        id: appearSteps
        property int step: 0
        interval: step === 0 ? 200 : 300
        onTriggered: {
            root.scrollToBottomIfAllowed()
            if (step === 0) {
                step = 1
                restart()
            }
        }
    }

    Button {
        id: jumpButton
        objectName: "jumpToLatestButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.spacingM
        visible: root.autoScrollMode === ChatTimelineSurface.UserDetached && !root.isAtBottom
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
