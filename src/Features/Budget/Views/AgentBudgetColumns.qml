import QtQuick

// The column widths shared by the agent budget header and its rows.
QtObject {
    readonly property int agent: 100
    readonly property int tokens: 120
    readonly property int status: 90
    readonly property int action: 50
}
