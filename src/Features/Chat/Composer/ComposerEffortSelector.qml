import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The reasoning effort of the next turn: a button with the current effort
// that opens a slider over the efforts the model offers. Hidden when the
// model offers fewer than two.
Item {
    id: root

    required property ChatComposerViewModel composer
    required property ChatComposerState composerState
    readonly property string current: composerState ? composerState.activeComposerEffort : "auto"
    readonly property string currentName: I18n.t("composer.effort." + current)
    readonly property bool isPopupOpened: (popup.item as ComposerEffortPopup)?.opened ?? false

    function togglePopup() {
        popup.isWanted = true
        const made = popup.item as ComposerEffortPopup
        if (made.opened)
            made.close()
        else
            made.open()
    }

    visible: composer.offeredEffortCount >= 2
    implicitWidth: row.implicitWidth + Units.spacingS * 2
    implicitHeight: Units.controlHeightS + Units.spacingXXS
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("composer.effort.tooltip")

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Units.spacingXXS + 1
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.fontCaption
            height: Units.fontCaption
            name: root.current === "auto" ? "wand.and.sparkles" : "brain.head.profile"
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "effortLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.currentName
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.spacingS
            height: Units.spacingS
            name: "chevron.down"
            rotation: root.isPopupOpened ? 180 : 0
            color: AppAppearance.secondaryLabelColor
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.togglePopup() }
    // Named by its tooltip; the keyboard opens it as a tap does.
    activeFocusOnTab: true
    Accessible.description: root.currentName
    Accessible.onPressAction: root.togglePopup()
    Keys.onReturnPressed: root.togglePopup()
    Keys.onEnterPressed: root.togglePopup()
    Keys.onSpacePressed: root.togglePopup()
    FocusRing { shown: root.activeFocus; radius: Units.radiusM }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("composer.effort.tooltip")
        detail: root.currentName
    }

    // The popup is made from its file at the first tap, then kept.
    FileLoader {
        id: popup
        file: Qt.resolvedUrl("ComposerEffortPopup.qml")
        keepsItem: true
        initialProperties: ({ parent: root, composer: root.composer, current: Qt.binding(() => root.current) })
    }
    Connections {
        target: popup.item as ComposerEffortPopup
        function onPicked(effort: string) {
            if (root.composerState)
                root.composerState.activeComposerEffort = effort
        }
    }
}
