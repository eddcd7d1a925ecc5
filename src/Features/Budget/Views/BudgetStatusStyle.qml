import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Budget

// The colour and label of a budget status: green "Status OK", orange
// "Warning", red "Over Budget".
QtObject {
    required property int status

    readonly property color color: status === BudgetPageModel.Over ? AppAppearance.dangerColor
                                   : status === BudgetPageModel.Warn ? AppAppearance.warningColor
                                   : AppAppearance.successColor
    readonly property string label: status === BudgetPageModel.Over ? qsTr("Over Budget")
                                    : status === BudgetPageModel.Warn ? qsTr("Warning")
                                    : qsTr("Status OK")
}
