import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget

// Changes a rule's label, token limit and warning percentage; its scope and
// id are shown only.
BudgetSheet {
    id: sheet

    property EditBudgetRuleSheetModel form: null

    function openFor(model: EditBudgetRuleSheetModel) {
        if (model === null)
            return
        sheet.form = model
        sheet.open()
    }

    objectName: "editBudgetRuleSheet"
    title: qsTr("Edit Budget Rule")
    primaryText: qsTr("Save")
    onPrimaryClicked: {
        sheet.form.save()
        sheet.close()
    }

    RowLayout {
        spacing: Units.spacingS
        Text {
            text: I18n.t("budget.scope.display", "Scope:")
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontBody
        }
        Text {
            text: sheet.form && sheet.form.isGlobal ? qsTr("Global") : qsTr("Agent")
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontBody
        }
    }
    RowLayout {
        spacing: Units.spacingS
        Text {
            text: qsTr("ID:")
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontBody
        }
        Text {
            Layout.fillWidth: true
            text: sheet.form ? sheet.form.ruleId : ""
            color: AppAppearance.secondaryLabelColor
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            elide: Text.ElideRight
        }
    }
    BudgetFormField {
        objectName: "labelField"
        title: qsTr("Label")
        text: sheet.form ? sheet.form.label : ""
        onEdited: text => sheet.form.label = text
    }
    BudgetFormField {
        objectName: "tokenLimitField"
        title: qsTr("Token Limit")
        placeholderText: qsTr("0 = no limit")
        text: sheet.form ? sheet.form.tokenLimitText : ""
        onEdited: text => sheet.form.tokenLimitText = text
    }
    BudgetFormField {
        objectName: "warnPercentField"
        title: I18n.t("budget.warning.pct", "Warning (%)")
        placeholderText: qsTr("e.g. 80")
        text: sheet.form ? sheet.form.warnPercentText : ""
        onEdited: text => sheet.form.warnPercentText = text
    }
}
