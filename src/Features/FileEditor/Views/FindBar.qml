import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The code editor's find bar: typing searches as it goes, Return finds the
// next match, Shift+Return the previous one, Escape closes the bar.
Rectangle {
    id: bar

    required property bool hasMatch

    // The text changed: the match starting nearest after the selection's start.
    signal search(string text)
    signal findNext(string text)
    signal findPrevious(string text)
    signal dismiss()

    function focusField() {
        field.forceActiveFocus()
        field.selectAll()
    }

    implicitHeight: row.implicitHeight + 2 * Units.spacingXS
    color: AppAppearance.controlBackgroundColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.spacingM
        anchors.rightMargin: Units.spacingS
        spacing: Units.spacingXS

        SymbolIcon {
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            name: "magnifyingglass"
            color: AppAppearance.secondaryLabelColor
        }

        TextField {
            id: field
            objectName: "findField"
            Layout.fillWidth: true
            placeholderText: I18n.t("workspace.files.findPlaceholder")
            placeholderTextColor: AppAppearance.tertiaryLabelColor
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontSmall
            selectByMouse: true
            background: Rectangle {
                radius: Units.radiusS
                color: AppAppearance.windowBackgroundColor
                border.width: 1
                border.color: field.text !== "" && !bar.hasMatch ? AppAppearance.dangerColor
                            : field.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
            }
            Keys.onReturnPressed: event => {
                if (event.modifiers & Qt.ShiftModifier)
                    bar.findPrevious(field.text)
                else
                    bar.findNext(field.text)
            }
            Keys.onEnterPressed: bar.findNext(field.text)
            Keys.onEscapePressed: bar.dismiss()
            onTextEdited: bar.search(field.text)
        }

        EditorIconButton {
            symbol: "chevron.up"
            tooltip: I18n.t("workspace.files.findPrevious")
            onClicked: bar.findPrevious(field.text)
        }
        EditorIconButton {
            symbol: "chevron.down"
            tooltip: I18n.t("workspace.files.findNext")
            onClicked: bar.findNext(field.text)
        }
        EditorIconButton {
            objectName: "findBarClose"
            symbol: "xmark"
            tooltip: I18n.t("workspace.files.closeFind")
            onClicked: bar.dismiss()
        }
    }
}
