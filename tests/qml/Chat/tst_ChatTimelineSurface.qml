import QtQuick
import QtTest
import Zorvath.Features.Chat.Views
import Zorvath.Tests

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: scriptComponent
        ScriptedChatTimeline {}
    }

    Component {
        id: surfaceComponent
        ChatTimelineSurface {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "ChatTimelineSurface"
        when: windowShown

        property ScriptedChatTimeline script
        property ChatTimelineSurface surface

        function init() {
            script = createTemporaryObject(scriptComponent, root)
            script.appendConversation(40)
            surface = createTemporaryObject(surfaceComponent, root, { timelineModel: script.model })
            surface.scrollToBottom(false)
            tryVerify(() => surface.isAtBottom)
        }

        function distanceFromBottom() {
            const list = surface.list
            return list.originY + list.contentHeight - list.height - list.contentY
        }

        function wheelUp() {
            mouseWheel(surface, surface.width / 2, surface.height / 2, 0, 120)
        }

        function test_newMessagesAreFollowedWhileAtBottom() {
            script.append(false, "A new reply\nover\nseveral\nlines")
            tryVerify(() => distanceFromBottom() <= surface.bottomTolerance, 2000)
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)
        }

        function test_streamedTextIsFollowed() {
            for (let i = 0; i < 10; ++i)
                script.growLast("\nstreamed line " + i)
            tryVerify(() => distanceFromBottom() <= surface.bottomTolerance, 2000)
        }

        function test_wheelUpStopsFollowingAndWheelDownDoesNot() {
            mouseWheel(surface, surface.width / 2, surface.height / 2, 0, -120)
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)

            wheelUp()
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
            tryVerify(() => !surface.isAtBottom)
            const contentY = surface.list.contentY
            script.append(false, "Arrives while the user reads above")
            wait(300)
            compare(surface.list.contentY, contentY)
        }

        function test_jumpButtonReturnsToTheBottomAndFollowsAgain() {
            wheelUp()
            wheelUp()
            const button = findChild(surface, "jumpToLatestButton")
            tryVerify(() => button.visible)
            mouseClick(button)
            tryVerify(() => distanceFromBottom() <= surface.bottomTolerance, 2000)
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)
            tryVerify(() => !button.visible)

            script.append(true, "Followed again")
            tryVerify(() => distanceFromBottom() <= surface.bottomTolerance, 2000)
        }

        function test_jumpFlashesTheUserMessageThenClears() {
            const target = script.idAt(2)
            verify(surface.jumpToUserMessage(target))
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
            tryVerify(() => surface.isHighlighted(target), 1000)
            tryVerify(() => !surface.highlightFlashOn, 500)
            tryVerify(() => surface.isHighlighted(target), 500)
            tryCompare(surface, "highlightedMessageId", "", 2000)
            verify(!surface.highlightFlashOn)
            const list = surface.list
            const item = list.itemAtIndex(2)
            verify(item !== null)
            verify(item.y + item.height > list.contentY && item.y < list.contentY + list.height)
        }

        function test_jumpIgnoresRepliesAndUnknownIds_data() {
            return [
                { tag: "assistant reply", row: 1 },
                { tag: "unknown id", row: -1 },
            ]
        }

        function test_jumpIgnoresRepliesAndUnknownIds(data) {
            const id = data.row >= 0 ? script.idAt(data.row) : "00000000-0000-0000-0000-000000000001"
            verify(!surface.jumpToUserMessage(id))
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)
            wait(250)
            compare(surface.highlightedMessageId, "")
        }

        function test_secondJumpKeepsItsOwnHighlight() {
            const first = script.idAt(2)
            const second = script.idAt(4)
            surface.jumpToUserMessage(first)
            tryVerify(() => surface.isHighlighted(first), 1000)
            surface.jumpToUserMessage(second)
            tryVerify(() => surface.isHighlighted(second), 1000)
            verify(!surface.isHighlighted(first))
            tryCompare(surface, "highlightedMessageId", "", 2000)
        }

        function test_sessionSwitchStepsAreVoidedByAWheelUp() {
            surface.scheduleSessionSwitchScrollToBottom()
            compare(surface.autoScrollMode, ChatTimelineSurface.SessionJumping)
            wheelUp()
            wait(800)
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
        }

        function test_sessionSwitchSettlesIntoFollowing() {
            surface.scheduleSessionSwitchScrollToBottom()
            tryCompare(surface, "autoScrollMode", ChatTimelineSurface.FollowingBottom, 2000)
        }
    }
}
