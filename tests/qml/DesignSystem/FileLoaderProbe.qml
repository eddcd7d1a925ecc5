import QtQuick

// What tst_FileLoader loads: a label it binds and a count it changes.
Item {
    property string label: ""
    property int edits: 0
}
