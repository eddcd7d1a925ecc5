import QtQuick
import Zorvath.DesignSystem

// The hairline between two rows of one group.
Rectangle {
    objectName: "listRowDivider"
    height: 1
    color: AppAppearance.separatorColor
}
