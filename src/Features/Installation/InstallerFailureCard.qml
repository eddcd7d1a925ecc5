import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A failed installation: the error's own description and the help lines.
WizardCard {
    id: root

    required property string errorDescription
    // Keys of the help lines, in order.
    required property var solutionKeys

    tint: AppAppearance.dangerColor
    outlined: true
    spacing: Units.spacingM

    RowLayout {
        spacing: Units.spacingS
        SymbolIcon {
            Layout.preferredWidth: Units.iconL
            Layout.preferredHeight: Units.iconL
            name: "xmark.circle.fill"
            color: AppAppearance.dangerColor
        }
        Label {
            text: I18n.t("install.shared.failed")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.dangerColor
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: AppAppearance.separatorColor
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        Label {
            text: I18n.t("install.shared.errorDetails")
            font.pixelSize: Units.fontSmall
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        TextEdit {
            objectName: "errorText"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.errorDescription
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
            selectionColor: AppAppearance.selectionBackgroundColor
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        Label {
            text: I18n.t("install.shared.possibleSolutions")
            font.pixelSize: Units.fontSmall
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingXS
            Repeater {
                model: root.solutionKeys
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: "• " + I18n.t(modelData)
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
