import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization

// The install button of a catalog row; while that very entry installs, the
// kind's note in its place, taking no clicks. Its face follows the row's hover.
AbstractButton {
    id: root

    required property bool isInstalling
    required property bool rowHovered
    // The kind's faces.
    required property color symbolColor
    required property color fillColor
    required property color borderColor
    // Shown only while installing, centred in the control.
    default property alias installingNote: noteSlot.data

    implicitWidth: root.isInstalling ? 74 : Units.iconXL
    implicitHeight: Units.iconXL
    enabled: !root.isInstalling
    padding: 0

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            visible: !root.isInstalling
            name: "plus"
            color: root.symbolColor
        }
    }

    background: Rectangle {
        visible: !root.isInstalling
        radius: 7
        color: root.fillColor
        border.width: 1
        border.color: root.borderColor
    }

    // Over the whole control, as the content (without padding) is.
    Item {
        id: noteSlot
        anchors.fill: parent
        visible: root.isInstalling
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("catalog.action.install")
    }
}
