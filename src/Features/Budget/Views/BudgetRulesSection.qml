import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget

// The budget rules with the two notification switches, the add and edit
// sheets and the delete confirmation. The list shows the published mirror.
BudgetSectionCard {
    id: root

    required property BudgetPageViewModel page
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
            onClicked: addSheet.openFor(root.page.makeAddBudgetRuleSheet())
        }
    ]

    RowLayout {
        spacing: Units.spacingL
        NotifySwitch {
            objectName: "notifyOnWarnSwitch"
            text: qsTr("Notify on Warning")
            checked: root.page.budgetService.notifyOnWarn
            onToggled: root.page.budgetService.notifyOnWarn = checked
        }
        NotifySwitch {
            objectName: "notifyOnOverSwitch"
            text: qsTr("Notify on Over")
            checked: root.page.budgetService.notifyOnOver
            onToggled: root.page.budgetService.notifyOnOver = checked
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppAppearance.separatorColor
    }
    Text {
        objectName: "noRulesText"
        visible: !root.page.contents.hasRules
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
            model: root.page.contents.rules
            delegate: BudgetRuleRow {
                Layout.fillWidth: true
                onToggleRequested: ruleId => root.page.toggleBudgetRule(ruleId)
                onEditRequested: ruleId => editSheet.openFor(root.page.makeEditBudgetRuleSheet(ruleId))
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
        onConfirmed: root.page.deleteBudgetRule(root.ruleToDelete)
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
