import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Localization

// Chat rows of every kind on one page, with fixture data: a user message with
// attachments, finished and running answers, the work status header in its
// phases, an open activity summary and an edit in progress. Shown over the
// window by the screenshot run only.
Rectangle {
    id: sheet

    required property string mediaFolder
    property bool isReady: false

    readonly property date started: new Date(Date.now() - 72 * 1000)
    readonly property date finished: new Date()
    readonly property var events: [
        { id: "e1", kind: "readFiles", title: I18n.formatCount("chat.activity.readFiles", undefined, 3), systemImage: "doc.text", count: 3,
          details: ["src/app/main.cpp", "src/app/Settings.cpp", "docs/overview.md"] },
        { id: "e2", kind: "ranCommands", title: I18n.formatCount("chat.activity.ranCommands", undefined, 2), systemImage: "terminal", count: 2,
          details: ["cmake --build build --parallel 3", "ctest --output-on-failure -R Settings"] },
        { id: "e3", kind: "editedFiles", title: I18n.formatCount("chat.activity.editedFiles", undefined, 1), systemImage: "pencil", count: 1, details: [] },
        { id: "e4", kind: "progressUpdate", title: I18n.t("chat.activity.progressUpdate"), systemImage: "text.alignleft", count: 1,
          details: [qsTr("The settings page now saves on every change.")] }
    ]

    anchors.fill: parent
    color: AppAppearance.windowBackgroundColor

    Timer {
        interval: 900
        running: true
        onTriggered: sheet.isReady = true
    }

    component SheetBubble: ChatBubble {
        Layout.fillWidth: true
        messageId: "00000000-0000-4000-8000-000000000000"
        role: ChatTimelineListModel.MessageRole.Assistant
        content: ""
        attachments: []
        taskStatus: ChatTimelineListModel.TaskStatus.Completed
        timestamp: new Date(Date.now() - 72 * 1000)
        completedAt: new Date()
        activityEvents: []
        runPhase: undefined
        runAttempt: undefined
        runMaxAttempts: undefined
        cancellationRequested: false
        isStreamingDraft: false
        allowsRichMarkdown: false
        isJumpHighlighted: false
        fileReferences: []
        workspaceRootPath: undefined
        offersEditResend: true
        offersRetry: true
    }

    component SheetHeader: WorkStatusHeader {
        Layout.fillWidth: true
        start: new Date(Date.now() - 72 * 1000)
        end: undefined
        activityEvents: []
        runPhase: ChatTimelineListModel.RunPhase.Streaming
        runAttempt: undefined
        runMaxAttempts: undefined
        cancellationRequested: false
        offersRetry: true
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingXL
        spacing: Units.spacingXL

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.alignment: Qt.AlignTop
            spacing: Units.spacingL

            SheetBubble {
                role: ChatTimelineListModel.MessageRole.User
                content: qsTr("Can you tidy up the settings page? The chart and the brief are attached.")
                // More than one row holds: they wrap within the column.
                attachments: ["file://" + sheet.mediaFolder + "/chart.png", "file:///home/me/Documents/settings-spec.pdf",
                              "file:///home/me/Documents/notes.txt", "file://" + sheet.mediaFolder,
                              "file://" + sheet.mediaFolder + "/chart.png"]
                completedAt: undefined
                isHovering: true
            }
            SheetBubble {
                content: qsTr("Done. The settings page now saves each change as you make it, and the layout follows the "
                              + "attached chart. I recorded the walkthrough at %1/demo.mov and the stand-up notes at "
                              + "%1/standup.mp3.").arg(sheet.mediaFolder)
                activityEvents: sheet.events
                fileReferences: ["/home/me/project/src/app/Settings.cpp", "/home/me/project/docs/overview.md",
                                 "/home/me/project/release-notes-for-the-next-version-of-the-app.pdf"]
                isHovering: true
            }
            SheetBubble {
                id: editing
                role: ChatTimelineListModel.MessageRole.User
                content: qsTr("Also rename the Save button to Apply.")
                completedAt: undefined
                Component.onCompleted: beginEditResend()
            }
            SheetBubble {
                content: qsTr("Renaming the button and updating the tests")
                completedAt: undefined
                isStreamingDraft: true
                runPhase: ChatTimelineListModel.RunPhase.Reconnecting
                runAttempt: 2
                runMaxAttempts: 5
                taskStatus: ChatTimelineListModel.TaskStatus.Loading
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.alignment: Qt.AlignTop
            implicitHeight: headers.implicitHeight + 2 * Units.spacingL
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: AppAppearance.separatorColor

            ColumnLayout {
                id: headers
                anchors.fill: parent
                anchors.margins: Units.spacingL
                spacing: Units.spacingL

                SheetHeader {
                    end: sheet.finished
                    activityEvents: sheet.events
                    isExpanded: true
                }
                SheetHeader {}
                SheetHeader {
                    runPhase: ChatTimelineListModel.RunPhase.ConnectionLost
                    runAttempt: 3
                }
                SheetHeader {
                    runPhase: ChatTimelineListModel.RunPhase.Reconciling
                }
                SheetHeader {
                    start: undefined
                    runPhase: ChatTimelineListModel.RunPhase.Connecting
                    cancellationRequested: true
                }
                ActivitySummaryRows {
                    Layout.fillWidth: true
                    events: sheet.events
                    expandedDetailKeys: ["ranCommands"]
                }
            }
        }
    }
}
