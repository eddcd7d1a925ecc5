import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A rounded panel for a wizard page: the control background by default, or
// a light wash of a tint colour with a thin outline of it.
Rectangle {
    id: root

    default property alias content: column.data
    property color tint: "transparent"
    property bool outlined: false
    property int padding: Units.spacingL + Units.spacingXS
    property alias spacing: column.spacing

    readonly property bool tinted: tint.a > 0

    implicitHeight: column.implicitHeight + padding * 2
    radius: Units.radiusL
    color: tinted ? Qt.alpha(tint, WizardMetrics.tintOpacity) : AppAppearance.controlBackgroundColor
    border.width: outlined ? 1 : 0
    border.color: Qt.alpha(tint, WizardMetrics.outlineOpacity)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: root.padding
        spacing: Units.spacingM
    }
}
