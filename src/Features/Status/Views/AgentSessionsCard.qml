import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Status
import Zorvath.Localization

// The agents that have sessions in the core, newest activity first, with
// their model and when they were last active.
StatusCard {
    id: root

    required property StatusPageViewModel page

    objectName: "agentSessionsCard"
    title: I18n.t("dashboard.status.agentSessions")
    systemImage: "person.3.fill"
    isRefreshing: root.page.summary.isLoadingSessionsSummary

    ColumnLayout {
        Layout.fillWidth: true
        visible: agents.count > 0
        spacing: Units.spacingM

        // A positioner and hand-placed rows: each row keeps its text's height
        // whatever widths the card's layout tries first.
        Column {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                objectName: "agentSessionRows"
                model: AgentSessionListProxyModel {
                    id: agents
                    sourceModel: root.page.agentSessions
                }
                delegate: AgentSessionRow {
                    width: parent ? parent.width : 0
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }
        Text {
            objectName: "agentCountText"
            text: I18n.formatCount("dashboard.status.totalAgents", undefined, agents.count)
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }

    StatusEmptyText {
        objectName: "agentSessionsEmpty"
        visible: agents.count === 0
        text: I18n.t("dashboard.status.noSessions")
    }

    component AgentSessionRow: Item {
        id: row
        required property string agentId
        required property string model
        required property string lastActiveText

        objectName: "agentSessionRow"
        implicitHeight: Math.max(idText.implicitHeight, modelChip.implicitHeight, lastActive.implicitHeight)

        StatusDot {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            color: AppAppearance.successColor
        }
        // Id and model keep their own width up to a share of the row, on one line.
        Text {
            id: idText
            anchors.left: dot.right
            anchors.leftMargin: Units.spacingS
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(Math.ceil(implicitWidth), row.width * 0.45)
            text: row.agentId
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
        }
        Rectangle {
            id: modelChip
            anchors.left: idText.right
            anchors.leftMargin: Units.spacingS
            anchors.verticalCenter: parent.verticalCenter
            visible: row.model.length > 0
            // Whole pixels: an elided text one fraction short of its width shows an ellipsis.
            width: Math.min(Math.ceil(modelText.implicitWidth) + 8, row.width * 0.35)
            implicitHeight: modelText.implicitHeight + 2
            radius: 4
            color: Qt.alpha(AppAppearance.tertiaryLabelColor, 0.3)
            Text {
                id: modelText
                anchors.centerIn: parent
                width: parent.width - 8
                text: row.model
                elide: Text.ElideRight
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }
        Text {
            id: lastActive
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: text.length > 0
            text: row.lastActiveText
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
