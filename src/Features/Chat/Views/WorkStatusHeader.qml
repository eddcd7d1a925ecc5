import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The strip above an answer: how long the agent works or worked, or the run's
// connection phase when something out of the ordinary goes on; folds the
// activity summary open when the answer has one.
Column {
    id: header

    // Optional values of the timeline's roles: undefined while absent.
    required property var start
    required property var end
    required property var activityEvents
    required property var runPhase
    required property var runAttempt
    required property var runMaxAttempts
    required property bool cancellationRequested
    // Whether the row's owner handles a retry; the button shows only then.
    property bool offersRetry: false

    signal retry()

    property bool isExpanded: false

    readonly property bool hasEvents: activityEvents !== undefined && activityEvents !== null
                                      && activityEvents.length > 0
    readonly property bool hasStart: start instanceof Date && !isNaN(start.getTime())
    readonly property bool hasEnd: end instanceof Date && !isNaN(end.getTime())
    // A draft streaming in this process counts as live work, like a run.
    property bool isStreamingDraft: false

    readonly property bool countsLiveTime: rules.countsLiveTime(runPhase, isStreamingDraft, hasStart ? start : new Date(NaN),
                                                                hasEnd ? end : new Date(NaN))
    readonly property var label: rules.statusLabel(runPhase, cancellationRequested, runAttempt, runMaxAttempts)
    readonly property bool showsRetry: offersRetry && rules.offersRetry(runPhase)
    // Without a live run an unfinished answer reads "Working".
    readonly property string durationLabel: rules.durationText(hasStart && hasEnd ? start : new Date(NaN),
                                                               hasEnd ? end : new Date(NaN), new Date())

    // Not clipped: the focus ring stands off the header's button.
    spacing: Units.spacingS

    ChatBubbleRules { id: rules }

    Row {
        id: statusRow
        spacing: Units.spacingS

        DisclosureRowButton {
            id: headerButton
            objectName: "workStatusButton"
            anchors.verticalCenter: parent.verticalCenter
            label: header.label.text !== "" ? header.label.text : header.durationLabel
            expandable: header.hasEvents
            expanded: header.isExpanded
            onClicked: {
                if (header.hasEvents)
                    header.isExpanded = !header.isExpanded
            }

            contentItem: Row {
                spacing: Units.spacingXS

                // The parts below that most finished answers never show are made
                // only when shown: a chat builds a header for every answer on screen.
                // They read the header (Qt 6.4's Loader cannot load bound components).
                // qmllint disable unqualified
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: header.label.text !== ""
                    visible: active
                    sourceComponent: Row {
                        objectName: "phaseLabel"
                        spacing: Units.spacingXS + Units.spacingXXS
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Units.iconS
                            height: Units.iconS
                            name: header.label.symbol
                            color: AppAppearance.secondaryLabelColor
                        }
                        Label {
                            objectName: "phaseText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: header.label.text
                            font.pixelSize: Units.fontBody
                            font.weight: Font.Medium
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                }
                Label {
                    objectName: "durationText"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: header.label.text === "" && !header.countsLiveTime
                    text: header.durationLabel
                    font.pixelSize: Units.fontBody
                    font.weight: Font.Medium
                    color: AppAppearance.secondaryLabelColor
                }
                // Ticks on its own, so only this text is rebuilt each second.
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: header.label.text === "" && header.countsLiveTime
                    visible: active
                    sourceComponent: ElapsedWorkStatusText {
                        start: header.hasStart ? header.start : new Date()
                    }
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: header.hasEvents
                    visible: active
                    sourceComponent: SymbolIcon {
                        objectName: "chevron"
                        width: Units.iconXS
                        height: Units.iconXS
                        name: "chevron.down"
                        color: AppAppearance.secondaryLabelColor
                        opacity: 0.75
                        rotation: header.isExpanded ? 0 : -90
                        Behavior on rotation { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.OutCubic } }
                    }
                }
                // qmllint enable unqualified
            }
        }

        // Made only when a retry is offered: most answers never show it.
        // qmllint disable unqualified
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: header.showsRetry
            visible: active
            sourceComponent: Button {
                id: retryButton
                objectName: "retryButton"
                flat: true
                padding: Units.spacingXS
                text: qsTr("Retry")
                focusPolicy: Qt.TabFocus
                Accessible.onPressAction: retryButton.clicked()
                Keys.onReturnPressed: retryButton.clicked()
                Keys.onEnterPressed: retryButton.clicked()
                FocusRing { shown: retryButton.visualFocus }
                contentItem: Row {
                    spacing: Units.spacingXS
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.fontSmall
                        height: Units.fontSmall
                        name: "arrow.clockwise"
                        color: AppAppearance.accentColor
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: retryButton.text
                        font.pixelSize: Units.fontSmall
                        font.weight: Font.Medium
                        color: AppAppearance.accentColor
                    }
                }
                background: Rectangle {
                    radius: Units.radiusS
                    color: retryButton.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
                }
                onClicked: header.retry()
            }
        }
        // qmllint enable unqualified
    }

    // qmllint disable unqualified
    // The summary reads the header (Loader of Qt 6.4 cannot load bound components).
    Loader {
        // Made anew at each opening, so every detail list starts closed.
        active: header.isExpanded && header.hasEvents
        visible: active
        width: header.width
        sourceComponent: ActivitySummaryRows {
            width: header.width
            events: header.activityEvents
        }
    }
    // qmllint enable unqualified

    Rectangle {
        objectName: "divider"
        visible: header.hasStart
        width: header.width
        height: 1
        color: AppAppearance.separatorColor
    }
}
