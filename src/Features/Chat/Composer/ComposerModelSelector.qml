import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The model button of the control row: the chosen model's short name; a
// click opens or closes the model panel.
Item {
    id: root

    required property ChatComposerViewModel composer

    implicitWidth: row.implicitWidth + Units.spacingS * 2
    implicitHeight: Units.controlHeightS + Units.spacingXXS
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("dashboard.tooltip.chooseModel")

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Units.spacingXS
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.fontSmall
            height: Units.fontSmall
            name: "cpu"
            color: AppAppearance.secondaryLabelColor
        }
        Label {
            objectName: "modelLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.composer.modelLabel
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconXS - 1
            height: Units.iconXS - 1
            name: "chevron.down"
            rotation: root.composer.showComposerSelector ? 180 : 0
            color: AppAppearance.secondaryLabelColor
            Behavior on rotation { NumberAnimation { duration: Units.durationNormal } }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.composer.showComposerSelector = !root.composer.showComposerSelector }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("dashboard.tooltip.chooseModel")
        detail: root.composer.modelLabel
    }
}
