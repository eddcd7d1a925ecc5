import QtQuick
import Zorvath.DesignSystem

// The round send button; it turns into the stop button while the visible
// chat's run is live and the composer is empty.
Item {
    id: root

    required property bool showsStop
    required property bool active

    signal clicked()

    implicitWidth: Units.controlHeightS + Units.spacingXXS
    implicitHeight: Units.controlHeightS + Units.spacingXXS
    enabled: active
    Accessible.role: Accessible.Button
    Accessible.name: showsStop ? qsTr("Stop") : qsTr("Send")
    // A keyboard and screen-reader button: Tab reaches it, Return and Space press it.
    activeFocusOnTab: true
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    FocusRing { shown: root.activeFocus; radius: width / 2 + Units.focusRingGap }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.active ? AppAppearance.labelColor : Qt.alpha(AppAppearance.primaryColor, 0.1)
        Behavior on color { ColorAnimation { duration: Units.durationFast } }
    }
    SymbolIcon {
        anchors.centerIn: parent
        width: root.showsStop ? Units.iconXS - 1 : Units.fontBody
        height: width
        name: root.showsStop ? "stop.fill" : "arrow.right"
        rotation: root.showsStop ? 0 : -90
        color: root.active ? AppAppearance.windowBackgroundColor : AppAppearance.tertiaryLabelColor
    }
    TapHandler {
        onTapped: root.clicked()
    }
}
