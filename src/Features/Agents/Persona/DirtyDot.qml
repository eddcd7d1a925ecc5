import QtQuick
import Zorvath.DesignSystem

// The orange mark of a file with unsaved edits.
Rectangle {
    implicitWidth: Units.spacingS
    implicitHeight: Units.spacingS
    radius: width / 2
    color: AppAppearance.warningColor
}
