import QtQuick
import QtQuick.Controls
import QtTest
import Zorvath.Features.Collab
import Zorvath.Tests

// The collaboration panel over a fake engine: which content shows, the
// header by phase, the approval card, the task cards and the settings.
Item {
    id: root
    width: 420
    height: 900

    Component {
        id: fixtureComponent
        CollabPanelFixture {}
    }
    Component {
        id: panelComponent
        CollabWindowView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "CollabWindowView"
        when: windowShown

        property var fixtures: []

        function init() {
            for (const fixture of fixtures)
                fixture.destroy()
            fixtures = []
        }

        function showPanel() {
            const fixture = fixtureComponent.createObject(root)
            fixtures.push(fixture)
            const view = createTemporaryObject(panelComponent, root, { viewModel: fixture.panel })
            return { fixture: fixture, view: view }
        }

        function items(parent, name) {
            let found = []
            const children = (parent && parent.children) ? parent.children : []
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                if (child.objectName === name)
                    found.push(child)
                found = found.concat(items(child, name))
            }
            return found
        }
        function shown(parent, name) {
            return items(parent, name).filter(child => child.visible)
        }
        function item(parent, name) {
            return items(parent, name)[0] || null
        }
        function isShown(parent, name) {
            return shown(parent, name).length > 0
        }
        function card(view, taskId) {
            return shown(view, "taskCard").find(candidate => candidate.taskId === taskId)
        }
        function buttonsOf(taskCard) {
            return ["retryButton", "forceCompleteButton", "skipButton", "expandButton"]
                .filter(name => isShown(taskCard, name))
        }

        function test_contentFollowsCurrentAndEarlierCollaborations() {
            const panel = showPanel()
            panel.fixture.showNothing()
            verify(isShown(panel.view, "emptyState"))
            verify(!isShown(panel.view, "historyMenuButton"))
            verify(!isShown(panel.view, "sessionRow"))
            verify(isShown(panel.view, "settingsButton"))
            verify(isShown(panel.view, "collapseButton"))
            verify(isShown(panel.view, "closeButton"))

            panel.fixture.showHistoryOnly()
            verify(!isShown(panel.view, "emptyState"))
            verify(isShown(panel.view, "historyContent"))
            verify(isShown(panel.view, "historyMenuButton"))
            compare(item(panel.view, "historyCount").text, "2")
            const rows = items(panel.view, "historyRow_collab-2")
            compare(rows.length, 1)
            waitForRendering(panel.view)
            mouseClick(rows[0])
            compare(panel.fixture.calls, ["switch:collab-2"])

            panel.fixture.showClarifying(false)
            verify(isShown(panel.view, "sessionContent"))
            verify(!isShown(panel.view, "historyContent"))
            verify(!isShown(panel.view, "historyMenuButton"))
            verify(isShown(panel.view, "sessionRow"))

            mouseClick(item(panel.view, "collapseButton"))
            mouseClick(item(panel.view, "closeButton"))
            compare(panel.fixture.calls, ["switch:collab-2", "collapse", "close"])
        }

        function test_historyMenuListsCurrentThenEarlierOnes() {
            const panel = showPanel()
            panel.fixture.showClarifying(false)
            panel.fixture.setWithHistory(true)
            const menu = item(panel.view, "historyMenuButton")
            mouseClick(menu)
            const overlay = root.Overlay.overlay
            const current = item(overlay, "currentEntry")
            verify(current.visible)
            verify(!current.enabled)
            verify(current.text.startsWith("[current] "))
            tryVerify(() => shown(overlay, "historyEntry").length === 2)
            waitForRendering(overlay)
            const entries = shown(overlay, "historyEntry")
            verify(entries[0].text.indexOf("Write the release") >= 0)
            verify(entries[0].text.endsWith("[done]"))
            mouseClick(entries[0])
            compare(panel.fixture.calls, ["switch:collab-2"])
        }

        function test_headerFollowsPhase_data() {
            return [
                { tag: "clarifying", phase: CollabPhase.Clarifying, progress: false, text: "collab.phase.understanding" },
                { tag: "researching", phase: CollabPhase.Researching, progress: false, text: "" },
                { tag: "decomposing", phase: CollabPhase.Decomposing, progress: false, text: "" },
                { tag: "awaitingApproval", phase: CollabPhase.AwaitingApproval, progress: false, text: "" },
                { tag: "executing", phase: CollabPhase.Executing, progress: true, text: "" },
                { tag: "verifying", phase: CollabPhase.Verifying, progress: true, text: "" },
                { tag: "summarizing", phase: CollabPhase.Summarizing, progress: true, text: "" },
                { tag: "completed", phase: CollabPhase.Completed, progress: true, text: "" },
            ]
        }
        function test_headerFollowsPhase(data) {
            const panel = showPanel()
            panel.fixture.showRunning()
            panel.fixture.setPhase(data.phase)
            panel.fixture.setRunning(false)
            verify(!isShown(panel.view, "phaseStatus"))
            compare(isShown(panel.view, "progressLabel"), data.progress)
            panel.fixture.setRunning(true)
            verify(isShown(panel.view, "phaseStatus"))
            verify(item(panel.view, "phaseStatusText").text !== "")
            // The status reads whole: on its own line when the title row has no room.
            const status = item(panel.view, "phaseStatusText")
            tryVerify(() => !status.truncated)
            compare(isShown(panel.view, "progressLabel"), data.progress)
            compare(isShown(panel.view, "cancelAllButton"), true)
        }

        function test_clarifyCardWaitsOrWorks() {
            const panel = showPanel()
            panel.fixture.showClarifying(true)
            verify(isShown(panel.view, "clarifyActivity"))
            verify(!isShown(panel.view, "answerHint"))
            compare(shown(panel.view, "clarifyLines").length, 1)
            panel.fixture.setRunning(false)
            verify(!isShown(panel.view, "clarifyActivity"))
            verify(isShown(panel.view, "answerHint"))
            verify(!isShown(panel.view, "requirementsSummary"))
        }

        function test_approvalCardByRecruitCount_data() {
            return [
                { tag: "none to recruit", recruits: 0, sentence: false },
                { tag: "one to recruit", recruits: 1, sentence: true },
            ]
        }
        function test_approvalCardByRecruitCount(data) {
            const panel = showPanel()
            panel.fixture.showAwaitingApproval(data.recruits, false)
            verify(isShown(panel.view, "approvalCard"))
            compare(isShown(panel.view, "recruitSentence"), data.sentence)
            if (data.sentence)
                verify(item(panel.view, "recruitSentence").text.indexOf("1 expert agents") >= 0)
            verify(isShown(panel.view, "requirementsSummary"))
            verify(!isShown(panel.view, "answerHint"))
            const confirm = item(panel.view, "confirmButton")
            verify(confirm.enabled)
            mouseClick(confirm)
            compare(panel.fixture.calls, ["confirm"])
        }

        function test_confirmIsOffWhileTheEngineRuns() {
            const panel = showPanel()
            panel.fixture.showAwaitingApproval(0, true)
            const confirm = item(panel.view, "confirmButton")
            verify(!confirm.enabled)
            mouseClick(confirm)
            compare(panel.fixture.calls, [])
        }

        function test_continueDiscussionKeepsThePlan() {
            const panel = showPanel()
            panel.fixture.showAwaitingApproval(1, false)
            compare(shown(panel.view, "taskCard").length, 2)
            mouseClick(item(panel.view, "continueButton"))
            compare(panel.fixture.calls, ["phase:clarifying"])
            verify(!isShown(panel.view, "approvalCard"))
            verify(isShown(panel.view, "answerHint"))
            compare(shown(panel.view, "taskCard").length, 2)
        }

        function test_taskCardButtonsAndBadgesByStatus() {
            const panel = showPanel()
            panel.fixture.showRunning()
            compare(buttonsOf(card(panel.view, 1)), ["skipButton"])
            compare(buttonsOf(card(panel.view, 2)), ["expandButton"])
            compare(buttonsOf(card(panel.view, 3)), ["expandButton"])
            compare(buttonsOf(card(panel.view, 4)), [])
            compare(buttonsOf(card(panel.view, 5)), ["retryButton", "forceCompleteButton", "expandButton"])

            compare(item(card(panel.view, 1), "agentBadge").text, "designer")
            compare(item(card(panel.view, 1), "secondBadge").text, "Recruit")
            compare(item(card(panel.view, 2), "agentBadge").text, "main/tester")
            compare(item(card(panel.view, 2), "secondBadge").text, "Generic")
            compare(item(card(panel.view, 3), "agentBadge").text, "main")
            verify(!item(card(panel.view, 3), "secondBadge").visible)
            compare(item(card(panel.view, 3), "elapsedText").text, "42.0s")
            verify(!item(card(panel.view, 1), "elapsedText").visible)
            waitForRendering(panel.view)

            mouseClick(item(card(panel.view, 1), "skipButton"))
            mouseClick(item(card(panel.view, 5), "retryButton"))
            mouseClick(item(card(panel.view, 5), "forceCompleteButton"))
            compare(panel.fixture.calls, ["skip:1", "retry:5", "forceComplete:5"])
        }

        function test_taskCardDetailsOpenOnDemand() {
            const panel = showPanel()
            panel.fixture.showRunning()
            waitForRendering(panel.view)
            const failed = card(panel.view, 5)
            verify(!isShown(failed, "detailsSection"))
            mouseClick(item(failed, "expandButton"))
            tryVerify(() => isShown(card(panel.view, 5), "errorText"))
            verify(item(card(panel.view, 5), "errorText").text.indexOf("Timed out") >= 0)

            const completed = card(panel.view, 3)
            mouseClick(item(completed, "expandButton"))
            tryVerify(() => isShown(card(panel.view, 3), "taskResult"))
            // The result is Markdown, shown rendered.
            const result = item(card(panel.view, 3), "taskResult")
            compare(result.getText(0, result.length).trim(), "Done")
        }

        function test_progressSectionOfARunningTask() {
            const panel = showPanel()
            panel.fixture.showRunning()
            verify(!isShown(card(panel.view, 2), "progressSection"))
            panel.fixture.setProgressText(2, "one\ntwo", false)
            verify(isShown(card(panel.view, 2), "progressSection"))
            compare(item(card(panel.view, 2), "progressLines").count, 2)
            verify(!isShown(card(panel.view, 2), "agentRunning"))
            verify(item(card(panel.view, 2), "processState").text !== "")
            panel.fixture.setProgressText(2, "", false)
            verify(!isShown(card(panel.view, 2), "progressSection"))
            panel.fixture.setProgressText(1, "ignored for a pending task", true)
            verify(!isShown(card(panel.view, 1), "progressSection"))
        }

        function test_cancelAllOnlyWhileRunning() {
            const panel = showPanel()
            panel.fixture.showCompleted("# Report\n*plain*")
            verify(!isShown(panel.view, "cancelAllButton"))
            const report = item(panel.view, "resultText")
            const shownReport = report.getText(0, report.length)
            verify(shownReport.indexOf("Report") >= 0 && shownReport.indexOf("plain") > 0, shownReport)
            verify(shownReport.indexOf("#") < 0 && shownReport.indexOf("*") < 0, shownReport)
            panel.fixture.setRunning(true)
            mouseClick(item(panel.view, "cancelAllButton"))
            compare(panel.fixture.calls, ["cancelAll"])
        }

        function test_settingsSaveEveryChangeAndReset() {
            const panel = showPanel()
            panel.fixture.showNothing()
            panel.fixture.setAgentTimeout(5400)
            mouseClick(item(panel.view, "settingsButton"))
            const overlay = root.Overlay.overlay
            tryVerify(() => isShown(overlay, "customHoursField"))
            compare(item(overlay, "customHoursField").text, "1.5")
            verify(!items(overlay, "timeout_0").concat(items(overlay, "timeout_4")).some(segment => segment.checked))

            mouseClick(item(overlay, "timeout_2"))
            compare(panel.fixture.calls, ["config:1800/0/3000/500"])
            compare(item(overlay, "customHoursField").text, "")
            verify(item(overlay, "timeout_2").checked)

            mouseClick(item(overlay, "concurrency_3"))
            mouseClick(item(overlay, "historyLimit_3"))
            compare(panel.fixture.calls.length, 3)
            compare(panel.fixture.calls[2], "config:1800/3/5000/500")

            const field = item(overlay, "customHoursField")
            field.forceActiveFocus()
            keyClick(Qt.Key_0); keyClick(Qt.Key_Period); keyClick(Qt.Key_4)
            verify(!item(overlay, "customValidMark").visible)
            keyClick(Qt.Key_Return)
            compare(panel.fixture.calls.length, 3)
            keyClick(Qt.Key_Backspace); keyClick(Qt.Key_5)
            verify(item(overlay, "customValidMark").visible)
            keyClick(Qt.Key_Return)
            compare(panel.fixture.calls[3], "config:1800/3/5000/500")
            verify(panel.fixture.panel.settings.showConfigPopover)

            mouseClick(item(overlay, "resetButton"))
            compare(panel.fixture.calls[4], "config:1200/0/3000/500")
            verify(panel.fixture.panel.settings.showConfigPopover)
            compare(item(overlay, "customHoursField").text, "")

            mouseClick(item(overlay, "saveButton"))
            verify(!panel.fixture.panel.settings.showConfigPopover)
            tryVerify(() => !isShown(overlay, "customHoursField"))
        }
    }
}
