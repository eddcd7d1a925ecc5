import QtQuick
import QtTest
import Zorvath.Features.Chat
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
            failOnWarning(/Component is not ready/)
            script = createTemporaryObject(scriptComponent, root)
            script.appendConversation(40)
            surface = createTemporaryObject(surfaceComponent, root, { timelineModel: script.model })
            const timeline = script
            surface.messageCount = Qt.binding(() => timeline.messageCount)
            surface.hiddenEarlierCount = Qt.binding(() => timeline.hiddenEarlierCount)
            surface.loadEarlierRequested.connect(timeline.loadEarlier)
            surface.scrollToBottom(false)
            tryVerify(() => surface.isAtBottom)
        }

        function atBottom() {
            return surface.distanceFromBottom() <= surface.bottomTolerance
        }

        function wheel(up) {
            mouseWheel(surface, surface.width / 2, surface.height / 2, 0, up ? 120 : -120)
        }

        // Up to the oldest row shown, where the load-earlier button is in view.
        function scrollToOldest() {
            tryVerify(() => {
                surface.list.positionViewAtEnd()
                return surface.list.contentY <= surface.list.originY
            })
        }

        // The row showing a timeline row: the list holds them newest first.
        function rowItem(timelineRow) {
            return surface.list.itemAtIndex(surface.listRow(timelineRow))
        }

        // The text of a row's answer, across the pieces its view cuts it into.
        function shownText(item) {
            let text = ""
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "plainText" || child.objectName === "markdownView")
                    text += (text === "" ? "" : "\n") + child.getText(0, child.length)
                else
                    text += shownText(child)
            }
            return text
        }

        function visibleRow(item) {
            const list = surface.list
            return item.y + item.height > list.contentY && item.y < list.contentY + list.height
        }

        // A long chat builds the rows its view shows, none ahead of them.
        function test_rowsOutOfViewAreNotBuilt() {
            waitForItemPolished(surface.list)
            let built = 0
            for (let row = 0; row < surface.list.count; ++row) {
                const item = surface.list.itemAtIndex(row)
                if (item === null)
                    continue
                ++built
                verify(visibleRow(item), "row " + row + " is built out of view")
            }
            verify(built > 0)
        }

        function test_newMessagesAreFollowedWhileAtBottom() {
            script.append(false, "A new reply\nover\nseveral\nlines")
            tryVerify(atBottom, 2000)
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)
        }

        // Older messages come in above the row that was first, which stays at the top.
        function test_loadEarlierKeepsTheFirstRowAtTheTop() {
            script.appendConversation(100)
            script.setTailLimit(30)
            compare(surface.list.count, 30)
            tryVerify(() => findChild(surface, "loadEarlierButton")?.visible ?? false)
            const button = findChild(surface, "loadEarlierButton")
            verify(button.text.indexOf("110") >= 0)
            const firstId = script.idAt(110)
            surface.detach()
            scrollToOldest()

            mouseClick(button)
            tryCompare(surface.list, "count", 130)
            const list = surface.list
            // Messages 10 to 139 show: the one that was first is row 100.
            tryVerify(() => {
                const item = rowItem(100)
                return item !== null && item.messageId === firstId && Math.abs(item.y - list.contentY) <= 1
            }, 2000)
            compare(surface.hiddenEarlierCount, 10)
            verify(button.text.indexOf("10") >= 0)

            scrollToOldest()
            mouseClick(button)
            tryCompare(surface.list, "count", 140)
            tryVerify(() => !button.visible)
        }

        function test_streamedTextIsFollowedWithoutRebuildingTheRow() {
            const last = surface.list.count - 1
            tryVerify(() => rowItem(last) !== null)
            const row = rowItem(last)
            for (let i = 0; i < 10; ++i)
                script.growLast("\nstreamed line " + i)
            tryVerify(atBottom, 2000)
            verify(rowItem(last) === row)
            verify(row.content.endsWith("streamed line 9"))
            // The answer shown in the row follows the row's text.
            tryVerify(() => shownText(row).endsWith("streamed line 9"))
        }

        function test_wheelUpStopsFollowingAndWheelDownDoesNot() {
            wheel(false)
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)

            wheel(true)
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
            tryVerify(() => !surface.isAtBottom)
            const list = surface.list
            tryVerify(() => !list.moving)
            const row = list.indexAt(list.width / 2, list.contentY + list.height / 2)
            const offset = list.itemAtIndex(row).y - list.contentY
            script.append(false, "Arrives while the user reads above")
            // Laid out, and no follow pending: nothing moves the rows later.
            waitForItemPolished(list)
            verify(!findChild(surface, "countFollowTimer").running)
            verify(!atBottom())
            fuzzyCompare(list.itemAtIndex(row).y - list.contentY, offset, 1)
        }

        function test_jumpButtonReturnsToTheBottomAndFollowsAgain() {
            // Made the first time it shows.
            verify(!findChild(surface, "jumpToLatestButton"))
            wheel(true)
            wheel(true)
            tryVerify(() => findChild(surface, "jumpToLatestButton")?.visible ?? false)
            const button = findChild(surface, "jumpToLatestButton")
            mouseClick(button)
            tryVerify(atBottom, 2000)
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)
            tryVerify(() => !button.visible)

            script.append(true, "Followed again")
            tryVerify(atBottom, 2000)
        }

        function test_sendingFollowsTheBottomAgain() {
            wheel(true)
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
            surface.followBottomFromUserAction()
            script.append(true, "Sent while reading above")
            tryVerify(atBottom, 2000)
        }

        function test_keysActOnlyWhileThePageIsShown_data() {
            return [
                { tag: "shown", keysActive: true, mode: ChatTimelineSurface.FollowingBottom },
                { tag: "hidden", keysActive: false, mode: ChatTimelineSurface.UserDetached },
            ]
        }

        function test_keysActOnlyWhileThePageIsShown(data) {
            surface.keysActive = data.keysActive
            wheel(true)
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            compare(surface.autoScrollMode, data.mode)
        }

        function test_jumpFlashesTheUserMessageThenClears() {
            const target = script.idAt(2)
            verify(surface.jumpToUserMessage(target))
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
            tryVerify(() => rowItem(2) !== null && rowItem(2).isJumpHighlighted, 1000)
            const row = rowItem(2)
            verify(visibleRow(row))
            tryVerify(() => !row.isJumpHighlighted, 500)
            tryVerify(() => row.isJumpHighlighted, 500)
            tryCompare(surface, "highlightedMessageId", "", 2000)
            verify(!row.isJumpHighlighted)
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
            // No highlight is on its way.
            verify(!findChild(surface, "highlightStartTimer").running)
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
            verify(!rowItem(2).isJumpHighlighted)
            tryCompare(surface, "highlightedMessageId", "", 2000)
        }

        // A switch shows the newest rows at once, even after reading far up.
        function test_sessionSwitchShowsTheBottomAtOnce() {
            surface.detach()
            scrollToOldest()
            verify(!atBottom())
            surface.showSwitchedChatAtBottom()
            verify(atBottom())
            compare(surface.autoScrollMode, ChatTimelineSurface.FollowingBottom)
            wheel(true)
            // Once the wheel's scroll has ended and the rows are laid out, with
            // no follow pending, nothing brings the bottom back.
            const list = surface.list
            tryVerify(() => !surface.isAtBottom)
            tryVerify(() => !list.moving)
            waitForItemPolished(list)
            verify(!findChild(surface, "countFollowTimer").running)
            compare(surface.autoScrollMode, ChatTimelineSurface.UserDetached)
        }

        // A new chat's rows open at the bottom without any call.
        function test_resetRowsOpenAtTheBottom() {
            surface.detach()
            scrollToOldest()
            script.switchToNewChat(60)
            compare(surface.list.count, 60)
            verify(atBottom())
            verify(rowItem(surface.list.count - 1) !== null)
            verify(rowItem(0) === null)
        }

        function test_waitingReplyShowsItsStatusRowUntilTextArrives() {
            script.appendWaitingReply()
            const last = surface.list.count - 1
            tryVerify(() => rowItem(last) !== null && findChild(rowItem(last), "thinkingHeader") !== null, 2000)
            tryVerify(atBottom, 2000)

            script.growLast("First words")
            tryVerify(() => rowItem(last) !== null && findChild(rowItem(last), "thinkingHeader") === null
                      && rowItem(last).content === "First words", 2000)
        }

        function test_noticeLinkBringsTheResultToTheTop() {
            const target = script.idAt(3)
            const noticeId = script.appendNotice("Background task finished", target)
            const last = surface.list.count - 1
            tryVerify(() => rowItem(last) !== null && rowItem(last).messageId === noticeId, 2000)
            const notice = rowItem(last)
            tryVerify(() => visibleRow(notice), 2000)
            mouseClick(findChild(notice, "viewResultLink"))
            tryVerify(() => rowItem(3) !== null
                      && Math.abs(rowItem(3).y - surface.list.contentY) <= surface.list.topMargin + 1, 2000)
        }
    }
}
