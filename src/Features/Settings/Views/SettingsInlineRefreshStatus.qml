import QtQuick
import Zorvath.DesignSystem

// A quiet "refreshing" note beside a refresh button; nothing while idle.
Row {
    id: root

    required property bool isRefreshing
    required property string text

    spacing: Units.spacingXS
    visible: root.isRefreshing

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: Units.iconS
        height: Units.iconS
        name: "arrow.clockwise"
        color: AppAppearance.secondaryLabelColor
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.isRefreshing
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
    }
}
