import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget

// Creates the global rule or a rule for one agent. The form is made afresh
// for each presentation; "Add" stays disabled while the rule's id is taken.
BudgetSheet {
    id: sheet

    property AddBudgetRuleSheetModel form: null

    function openFor(model: AddBudgetRuleSheetModel) {
        sheet.form = model
        sheet.open()
    }

    objectName: "addBudgetRuleSheet"
    title: qsTr("Add Budget Rule")
    primaryText: qsTr("Add")
    primaryEnabled: sheet.form !== null && sheet.form.canAdd
    onPrimaryClicked: {
        sheet.form.add()
        sheet.close()
    }

    Text {
        text: I18n.t("budget.scope.label", "Scope")
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
    }
    SegmentedPicker {
        objectName: "scopePicker"
        segmentNamePrefix: "scope_"
        titles: [qsTr("Global"), qsTr("Per Agent")]
        currentIndex: sheet.form !== null && sheet.form.perAgent ? 1 : 0
        onPicked: index => sheet.form.perAgent = index === 1
    }
    ColumnLayout {
        visible: sheet.form !== null && sheet.form.perAgent
        Layout.fillWidth: true
        spacing: Units.spacingXXS
        Text {
            text: qsTr("Agent")
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontCaption
        }
        AppComboBox {
            objectName: "agentPicker"
            Layout.fillWidth: true
            model: sheet.form ? sheet.form.agentNames : []
            currentIndex: sheet.form ? sheet.form.agentIndex : -1
            onActivated: index => sheet.form.agentIndex = index
        }
        Text {
            objectName: "validationMessage"
            visible: text.length > 0
            Layout.fillWidth: true
            text: sheet.form ? sheet.form.validationMessage : ""
            color: AppAppearance.dangerColor
            font.pixelSize: Units.fontCaption
            wrapMode: Text.WordWrap
        }
    }
    Text {
        objectName: "globalExistsNote"
        visible: sheet.form !== null && sheet.form.showsGlobalExistsNote
        Layout.fillWidth: true
        text: qsTr("A global rule already exists. You can edit it from the rules list.")
        color: AppAppearance.warningColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.WordWrap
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
