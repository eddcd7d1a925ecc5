pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// What a running sub-task's agent process does: alive or ended, its output
// lines and files, how long it runs, whether it went quiet, and the last
// lines of its progress text.
Column {
    id: root

    required property int inset
    required property bool isProcessAlive
    required property string linesText
    required property string filesText
    required property string runningText
    required property bool isStale
    required property list<string> progressLines
    required property list<string> discoveredFiles
    required property bool showsAgentRunning

    component Fact: Row {
        id: fact
        required property string symbol
        required property string text
        required property color tint
        spacing: Units.spacingXXS + 1
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.fontCaption - 2
            height: Units.fontCaption - 2
            name: fact.symbol
            color: fact.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: fact.text
            font.pixelSize: Units.fontCaption - 2
            color: fact.tint
        }
    }

    component MonoLine: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: "monospace"
        font.pixelSize: Units.fontCaption - 1
        color: AppAppearance.secondaryLabelColor
    }

    Rectangle {
        x: root.inset
        width: root.width - 2 * root.inset
        height: 1
        color: AppAppearance.separatorColor
    }

    Column {
        x: root.inset
        width: root.width - 2 * root.inset
        topPadding: Units.spacingXS + Units.spacingXXS
        bottomPadding: Units.spacingXS + Units.spacingXXS
        spacing: Units.spacingXXS + 1

        Flow {
            objectName: "statusLine"
            width: parent.width
            spacing: Units.spacingS
            bottomPadding: Units.spacingXXS

            Row {
                spacing: Units.spacingXXS + 1
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.spacingXS + Units.spacingXXS
                    height: width
                    radius: width / 2
                    color: root.isProcessAlive ? AppAppearance.successColor : AppAppearance.tertiaryLabelColor
                }
                Text {
                    objectName: "processState"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.isProcessAlive ? I18n.t("collab.process.running") : I18n.t("collab.process.ended")
                    font.pixelSize: Units.fontCaption - 2
                    color: root.isProcessAlive ? AppAppearance.successColor : AppAppearance.secondaryLabelColor
                }
            }
            Fact {
                visible: root.linesText !== ""
                symbol: "text.alignleft"
                text: root.linesText
                tint: AppAppearance.secondaryLabelColor
            }
            Fact {
                visible: root.filesText !== ""
                symbol: "doc"
                text: root.filesText
                tint: AppAppearance.infoColor
            }
            Fact {
                symbol: "clock"
                text: root.runningText
                tint: AppAppearance.secondaryLabelColor
            }
            Fact {
                objectName: "staleMark"
                visible: root.isStale
                symbol: "hourglass"
                text: I18n.t("collab.process.longRunning")
                tint: AppAppearance.warningColor
            }
        }

        Repeater {
            objectName: "progressLines"
            model: root.progressLines
            delegate: MonoLine {
                required property string modelData
                text: modelData
            }
        }

        Column {
            objectName: "outputFiles"
            width: parent.width
            visible: root.discoveredFiles.length > 0
            topPadding: Units.spacingXXS
            spacing: Units.spacingXXS

            Rectangle {
                width: parent.width
                height: 1
                color: AppAppearance.separatorColor
            }
            Row {
                spacing: Units.spacingXS
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.fontCaption - 3
                    height: Units.fontCaption - 3
                    name: "doc.fill"
                    color: AppAppearance.infoColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("collab.output.files")
                    font.pixelSize: Units.fontCaption - 2
                    font.weight: Font.Medium
                    color: AppAppearance.infoColor
                }
            }
            Repeater {
                model: root.discoveredFiles
                delegate: MonoLine {
                    required property string modelData
                    text: "  " + modelData
                }
            }
        }

        MonoLine {
            objectName: "agentRunning"
            visible: root.showsAgentRunning
            text: I18n.t("collab.agent.running")
        }
    }
}
