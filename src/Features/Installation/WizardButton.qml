import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A wizard action: bordered, or filled with the accent colour when prominent,
// with an optional symbol before or after its text.
Button {
    id: root

    property bool prominent: false
    property string leadingSymbol: ""
    property string trailingSymbol: ""
    property int buttonWidth: WizardMetrics.buttonWidth

    readonly property color foreground: prominent ? AppAppearance.onAccentColor : AppAppearance.labelColor

    Layout.preferredWidth: buttonWidth
    implicitHeight: Units.controlHeightM
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    font.pixelSize: Units.fontBody

    background: Rectangle {
        radius: Units.radiusM
        color: root.prominent ? (root.down ? Qt.darker(AppAppearance.accentColor, 1.15) : AppAppearance.accentColor)
                              : (root.down || root.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor)
        border.width: root.prominent ? 0 : 1
        border.color: AppAppearance.separatorColor
    }

    contentItem: RowLayout {
        spacing: Units.spacingXS
        Item { Layout.fillWidth: true }
        SymbolIcon {
            visible: root.leadingSymbol !== ""
            name: root.leadingSymbol
            color: root.foreground
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
        }
        Label {
            text: root.text
            font: root.font
            color: root.foreground
            elide: Text.ElideRight
        }
        SymbolIcon {
            visible: root.trailingSymbol !== ""
            name: root.trailingSymbol
            color: root.foreground
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
        }
        Item { Layout.fillWidth: true }
    }
}
