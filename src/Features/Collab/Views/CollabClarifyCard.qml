pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The commander's questions and the user's answers; once the clarification
// is over, the requirements it gathered.
CollabBlock {
    id: root

    required property CollabPanelViewModel viewModel
    readonly property bool isOpen: root.viewModel.phase === CollabPhase.Clarifying

    tint: AppAppearance.purpleColor

    Row {
        spacing: Units.spacingS
        CollabSpinner {
            objectName: "clarifyActivity"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewModel.planning.showsClarifyActivity
        }
        SymbolIcon {
            objectName: "clarifyIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconS
            height: Units.iconS
            name: root.isOpen ? "questionmark.circle" : "checkmark.circle.fill"
            color: root.isOpen ? AppAppearance.purpleColor : AppAppearance.successColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("collab.requirements.gathering")
            font.pixelSize: Units.fontSmall
            font.bold: true
            color: root.isOpen ? AppAppearance.purpleColor : AppAppearance.secondaryLabelColor
        }
    }

    Repeater {
        objectName: "clarifyLines"
        model: root.viewModel.planning.clarifyLines
        delegate: Item {
            id: line
            required property bool isCommander
            required property string content
            width: parent ? parent.width : 0
            implicitHeight: Math.max(marker.implicitHeight, words.implicitHeight)

            Text {
                id: marker
                text: line.isCommander ? "🎯" : "👤"
                font.pixelSize: Units.fontCaption
            }
            Text {
                id: words
                x: marker.implicitWidth + Units.spacingXS + Units.spacingXXS
                width: line.width - x
                text: line.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontCaption
                color: line.isCommander ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
            }
        }
    }

    Column {
        objectName: "requirementsSummary"
        width: parent.width
        spacing: Units.spacingS
        visible: root.viewModel.planning.requirementsText !== ""

        Rectangle {
            width: parent.width
            height: 1
            color: AppAppearance.separatorColor
        }
        Text {
            text: qsTr("Requirements Summary")
            font.pixelSize: Units.fontCaption
            font.bold: true
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "requirementsText"
            width: parent.width
            text: root.viewModel.planning.requirementsText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }

    Text {
        objectName: "answerHint"
        width: parent.width
        visible: root.viewModel.planning.showsAnswerHint
        text: qsTr("Please answer Commander's questions in the chat window")
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontCaption - 1
        color: AppAppearance.secondaryLabelColor
    }
}
