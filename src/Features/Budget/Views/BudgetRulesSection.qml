import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget
import Zorvath.Features.Dashboard

// The budget rules with the two notification switches, the add and edit
// sheets and the delete confirmation. The list shows the published mirror.
BudgetSectionCard {
    id: root

    required property DashboardViewModel viewModel
    property string ruleToDelete: ""
    property string ruleToDeleteLabel: ""

    objectName: "budgetRulesSection"
    title: qsTr("Budget Rules")
    symbol: "list.bullet.rectangle"

    header: [
        Button {
            objectName: "addRuleButton"
            text: qsTr("Add Rule")
            icon.source: "qrc:/Symbols/plus.svg"
            icon.width: Units.iconS
            icon.height: Units.iconS
            font.pixelSize: Units.fontBody
            onClicked: addSheet.openFor(root.viewModel.makeAddBudgetRuleSheet())
        }
    ]

    RowLayout {
        spacing: Units.spacingL
        NotifySwitch {
            objectName: "notifyOnWarnSwitch"
            text: qsTr("Notify on Warning")
            checked: root.viewModel.budgetService.notifyOnWarn
            onToggled: root.viewModel.budgetService.notifyOnWarn = checked
        }
        NotifySwitch {
            objectName: "notifyOnOverSwitch"
            text: qsTr("Notify on Over")
            checked: root.viewModel.budgetService.notifyOnOver
            onToggled: root.viewModel.budgetService.notifyOnOver = checked
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppAppearance.separatorColor
    }
    Text {
        objectName: "noRulesText"
        visible: !root.viewModel.budgetPage.hasRules
        Layout.fillWidth: true
        Layout.minimumHeight: Units.spacingXL + Units.spacingL
        text: qsTr("No budget rules configured.")
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Units.spacingXS
        Repeater {
            model: root.viewModel.budgetPage.rules
            delegate: BudgetRuleRow {
                Layout.fillWidth: true
                onToggleRequested: ruleId => root.viewModel.toggleBudgetRule(ruleId)
                onEditRequested: ruleId => editSheet.openFor(root.viewModel.makeEditBudgetRuleSheet(ruleId))
                onDeleteRequested: (ruleId, label) => {
                    root.ruleToDelete = ruleId
                    root.ruleToDeleteLabel = label
                    deleteDialog.open()
                }
            }
        }
    }

    AddBudgetRuleSheet {
        id: addSheet
    }
    EditBudgetRuleSheet {
        id: editSheet
    }
    BudgetConfirmDialog {
        id: deleteDialog
        objectName: "deleteRuleDialog"
        title: qsTr("Delete Budget Rule?")
        message: qsTr("Remove the budget rule for \"%1\"?").arg(root.ruleToDeleteLabel)
        cancelText: I18n.t("common.action.cancel")
        confirmText: I18n.t("common.action.delete")
        onConfirmed: root.viewModel.deleteBudgetRule(root.ruleToDelete)
        onClosed: {
            root.ruleToDelete = ""
            root.ruleToDeleteLabel = ""
        }
    }

    component NotifySwitch: CheckBox {
        id: toggle
        font.pixelSize: Units.fontCaption
        contentItem: Text {
            leftPadding: toggle.indicator.width + Units.spacingXS
            text: toggle.text
            color: AppAppearance.labelColor
            font: toggle.font
            verticalAlignment: Text.AlignVCenter
        }
    }
}
