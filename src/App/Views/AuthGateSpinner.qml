import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The sign-in gate's spinner, in a file of its own: the gate makes it when it
// first shows it, so a start that finds the user signed in or out compiles
// none of the control.
BusyIndicator {
    implicitWidth: Units.controlHeightS
    implicitHeight: Units.controlHeightS
    running: visible
}
