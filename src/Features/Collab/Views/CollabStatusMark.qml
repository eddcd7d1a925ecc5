import QtQuick
import Zorvath.DesignSystem

// The mark before a checklist or team row: an empty circle, a spinner, or a
// check or cross in its colour.
Item {
    id: root

    enum Kind { Waiting, Working, Done, Ready, Failed }

    required property int kind

    implicitWidth: Units.fontCaption
    implicitHeight: Units.fontCaption

    CollabSpinner {
        anchors.fill: parent
        size: Units.fontCaption
        visible: root.kind === CollabStatusMark.Working
    }
    SymbolIcon {
        anchors.fill: parent
        visible: root.kind !== CollabStatusMark.Working
        name: root.kind === CollabStatusMark.Waiting ? "circle"
            : root.kind === CollabStatusMark.Failed ? "xmark.circle.fill" : "checkmark.circle.fill"
        color: root.kind === CollabStatusMark.Waiting ? Qt.alpha(AppAppearance.tertiaryLabelColor, 0.4)
             : root.kind === CollabStatusMark.Failed ? AppAppearance.dangerColor
             : root.kind === CollabStatusMark.Ready ? AppAppearance.infoColor : AppAppearance.successColor
    }
}
