import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget

// One agent budget: label, tokens used, bar of the token share in the colour
// of the overall status, the status, and the reset button. The row is tinted
// while the pointer is over its reset button.
Rectangle {
    id: row

    required property string agentId
    required property string label
    required property string tokensUsedText
    required property bool hasLimit
    required property real tokenPercent
    required property int status

    signal resetRequested(string agentId)

    implicitHeight: Math.max(Units.controlHeightS, rowContent.implicitHeight) + 2 * Units.spacingXXS
    radius: Units.radiusS
    color: resetHover.hovered ? Qt.alpha(AppAppearance.infoColor, 0.1) : "transparent"

    AgentBudgetColumns {
        id: columns
    }
    BudgetStatusStyle {
        id: rowStyle
        status: row.status
    }

    RowLayout {
        id: rowContent
        anchors.fill: parent
        spacing: Units.spacingS

        Text {
            Layout.preferredWidth: columns.agent
            text: row.label
            color: AppAppearance.labelColor
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            elide: Text.ElideRight
        }
        Text {
            Layout.preferredWidth: columns.tokens
            horizontalAlignment: Text.AlignRight
            text: row.tokensUsedText
            color: AppAppearance.secondaryLabelColor
            font.family: "monospace"
            font.pixelSize: Units.fontCaption
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: Units.spacingS
            Text {
                visible: !row.hasLimit
                anchors.centerIn: parent
                text: qsTr("-")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
            }
            BudgetBar {
                visible: row.hasLimit
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: Units.spacingXS + Units.spacingXXS
                fraction: row.tokenPercent
                fillColor: rowStyle.color
            }
        }
        Item {
            Layout.preferredWidth: columns.status
            implicitHeight: statusLabel.implicitHeight
            BudgetStatusLabel {
                id: statusLabel
                anchors.centerIn: parent
                status: row.status
            }
        }
        Item {
            Layout.preferredWidth: columns.action
            implicitHeight: Units.controlHeightS
            ToolButton {
                objectName: "resetAgentButton"
                anchors.centerIn: parent
                width: Units.controlHeightS
                height: Units.controlHeightS
                background: null
                padding: Units.spacingXXS
                contentItem: SymbolIcon {
                    name: "arrow.counterclockwise.circle"
                    color: AppAppearance.infoColor
                }
                onClicked: row.resetRequested(row.agentId)
                HoverHandler { id: resetHover }
                UnifiedTooltipAnchor {
                    anchors.fill: parent
                    title: I18n.t("budget.action.resetAgentSession", "Reset agent session")
                }
            }
        }
    }
}
