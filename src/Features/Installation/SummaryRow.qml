import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// One line of the completion summary: tinted symbol, title and value.
RowLayout {
    id: root

    required property string icon
    required property string title
    required property string value
    required property color tint

    spacing: Units.spacingS

    SymbolIcon {
        Layout.preferredWidth: Units.iconXL - Units.spacingXS
        Layout.preferredHeight: Units.iconM
        name: root.icon
        color: root.tint
    }
    Label {
        Layout.preferredWidth: WizardMetrics.summaryTitleWidth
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
