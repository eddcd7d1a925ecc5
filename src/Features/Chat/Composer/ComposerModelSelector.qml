import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The model button of the control row: the chosen model's short name; a
// click opens or closes the model panel. A long name is elided: the button
// gives up width before its neighbours in the row do.
Item {
    id: root

    required property ChatComposerViewModel composer
    readonly property real iconSize: Units.fontSmall
    readonly property real chevronSize: Units.iconXS - 1
    // The icon, the chevron and their spacing: the button never gets narrower.
    // Read from the sizes asked for, not the laid-out ones, which follow this button's width.
    readonly property real chromeWidth: iconSize + chevronSize + 2 * row.spacing + Units.spacingS * 2

    implicitWidth: row.implicitWidth + Units.spacingS * 2
    implicitHeight: Units.controlHeightS + Units.spacingXXS
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("dashboard.tooltip.chooseModel")

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.spacingS
        anchors.rightMargin: Units.spacingS
        spacing: Units.spacingXS
        SymbolIcon {
            Layout.preferredWidth: root.iconSize
            Layout.preferredHeight: root.iconSize
            name: "cpu"
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "modelLabel"
            Layout.fillWidth: true
            text: root.composer.modelLabel
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        SymbolIcon {
            Layout.preferredWidth: root.chevronSize
            Layout.preferredHeight: root.chevronSize
            name: "chevron.down"
            rotation: root.composer.showComposerSelector ? 180 : 0
            color: AppAppearance.secondaryLabelColor
            Behavior on rotation { NumberAnimation { duration: Units.durationNormal } }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.composer.showComposerSelector = !root.composer.showComposerSelector }
    // Named by its tooltip; the keyboard opens it as a tap does.
    activeFocusOnTab: true
    Accessible.description: root.composer.modelLabel
    Accessible.onPressAction: root.composer.showComposerSelector = !root.composer.showComposerSelector
    Keys.onReturnPressed: root.composer.showComposerSelector = !root.composer.showComposerSelector
    Keys.onEnterPressed: root.composer.showComposerSelector = !root.composer.showComposerSelector
    Keys.onSpacePressed: root.composer.showComposerSelector = !root.composer.showComposerSelector
    FocusRing { shown: root.activeFocus; radius: Units.radiusM }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("dashboard.tooltip.chooseModel")
        detail: root.composer.modelLabel
    }
}
