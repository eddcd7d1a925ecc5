import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Budget

// Every agent budget with its usage, bar and status, and a reset of the
// agent's core sessions behind a confirmation. Absent without agent budgets.
BudgetSectionCard {
    id: root

    required property BudgetPageViewModel page
    property string agentToReset: ""


    objectName: "agentBudgetListSection"
    visible: root.page.contents.hasAgentBudgets
    title: qsTr("Per-Agent Budget")
    symbol: "person.3.fill"

    AgentBudgetColumns {
        id: columns
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        HeaderCell { Layout.preferredWidth: columns.agent; text: qsTr("Agent") }
        HeaderCell {
            Layout.preferredWidth: columns.tokens
            horizontalAlignment: Text.AlignRight
            text: qsTr("Tokens")
        }
        HeaderCell { Layout.fillWidth: true; text: qsTr("Progress") }
        HeaderCell {
            Layout.preferredWidth: columns.status
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Status")
        }
        Item { Layout.preferredWidth: columns.action }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppAppearance.separatorColor
    }
    Repeater {
        model: root.page.contents.agentBudgets
        delegate: AgentBudgetRow {
            Layout.fillWidth: true
            onResetRequested: agentId => {
                root.agentToReset = agentId
                resetDialog.open()
            }
        }
    }

    BudgetConfirmDialog {
        id: resetDialog
        objectName: "resetAgentDialog"
        title: qsTr("Reset Agent Session?")
        message: qsTr("This will clear session data and reset token counters. This action cannot be undone.")
        cancelText: qsTr("Cancel")
        confirmText: qsTr("Reset")
        onConfirmed: {
            if (root.agentToReset.length > 0)
                root.page.requestAgentSessionReset(root.agentToReset)
        }
    }

    component HeaderCell: Text {
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        elide: Text.ElideRight
    }
}
