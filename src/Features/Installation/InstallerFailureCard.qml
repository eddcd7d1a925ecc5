import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A failed installation: what went wrong in the user's language, the raw
// detail (tool output, in English) folded behind Details, and the help lines.
WizardCard {
    id: root

    required property string summary
    required property string detail
    property bool detailShown: false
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
        Label {
            objectName: "errorText"
            Layout.fillWidth: true
            text: root.summary
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
            wrapMode: Text.Wrap
        }
        AbstractButton {
            id: disclosure
            objectName: "detailsToggle"
            visible: root.detail !== ""
            Accessible.name: text
            text: I18n.t(root.detailShown ? "install.shared.hideDetails" : "install.shared.showDetails")
            onClicked: root.detailShown = !root.detailShown
            contentItem: RowLayout {
                spacing: Units.spacingXS
                SymbolIcon {
                    Layout.preferredWidth: Units.iconXS
                    Layout.preferredHeight: Units.iconXS
                    name: root.detailShown ? "chevron.down" : "chevron.right"
                    color: AppAppearance.accentColor
                }
                Label {
                    text: disclosure.text
                    font.pixelSize: Units.fontSmall
                    color: AppAppearance.accentColor
                }
            }
            background: null
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
        TextEdit {
            objectName: "errorDetail"
            visible: root.detailShown && root.detail !== ""
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.detail
            font.family: "monospace"
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            selectionColor: AppAppearance.selectionBackgroundColor
            selectedTextColor: AppAppearance.labelColor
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
