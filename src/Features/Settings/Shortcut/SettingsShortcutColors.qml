import QtQuick

// The menu's fixed colours: it sits on light glass in light and dark appearance alike.
QtObject {
    readonly property color primaryText: Qt.rgba(0.10, 0.12, 0.16, 1)
    readonly property color secondaryText: Qt.rgba(0.36, 0.40, 0.48, 1)
    readonly property color tertiaryText: Qt.rgba(0.55, 0.59, 0.66, 1)
    readonly property color glassBase: Qt.rgba(1, 1, 1, 0.74)
    readonly property color glassHighlight: Qt.rgba(1, 1, 1, 0.48)
    readonly property color glassEdge: Qt.rgba(1, 1, 1, 0.66)
    readonly property color glassShadow: Qt.rgba(0.18, 0.22, 0.30, 0.18)
    readonly property color destructive: "#e0352b"
}
