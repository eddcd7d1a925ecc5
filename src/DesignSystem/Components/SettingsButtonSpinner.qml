import QtQuick
import QtQuick.Controls.Basic

// A settings button's spinner, in a file of its own: a button makes it when
// it first turns busy, so one that never does compiles and builds none of it.
BusyIndicator {
    padding: 0
    running: visible
}
