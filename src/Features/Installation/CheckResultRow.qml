import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// One result of the environment check: status symbol, title and value, in a
// monospaced face so titles and values line up from row to row.
RowLayout {
    id: root

    enum Status { Success, Warning, Error, Info }

    required property string title
    required property string value
    required property int status

    readonly property string symbolName: {
        switch (status) {
        case CheckResultRow.Success: return "checkmark.circle.fill"
        case CheckResultRow.Warning: return "exclamationmark.triangle.fill"
        case CheckResultRow.Error: return "xmark.circle.fill"
        default: return "info.circle.fill"
        }
    }
    readonly property color symbolColor: {
        switch (status) {
        case CheckResultRow.Success: return AppAppearance.successColor
        case CheckResultRow.Warning: return AppAppearance.warningColor
        case CheckResultRow.Error: return AppAppearance.dangerColor
        default: return AppAppearance.infoColor
        }
    }

    spacing: Units.spacingS

    SymbolIcon {
        objectName: "statusSymbol"
        Layout.preferredWidth: Units.iconL
        Layout.preferredHeight: Units.iconM
        name: root.symbolName
        color: root.symbolColor
    }
    Label {
        Layout.preferredWidth: WizardMetrics.resultTitleWidth
        text: root.title
        font.family: "monospace"
        font.pixelSize: Units.fontBody
        font.weight: Font.Medium
        color: AppAppearance.labelColor
        elide: Text.ElideRight
    }
    Label {
        objectName: "value"
        Layout.fillWidth: true
        text: root.value
        font.family: "monospace"
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
        wrapMode: Text.Wrap
    }
}
