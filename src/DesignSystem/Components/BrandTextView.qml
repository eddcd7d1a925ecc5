import QtQuick
import Zorvath.DesignSystem

// The two-part wordmark: "Zor" in the primary label colour at full strength
// (white in dark, black in light) and "Vath" in the brand red.
Row {
    spacing: 0

    Text {
        objectName: "brandFirst"
        text: qsTr("Zor")
        font.pixelSize: Units.fontTitle
        font.bold: true
        color: AppAppearance.primaryColor
    }
    Text {
        objectName: "brandSecond"
        text: qsTr("Vath")
        font.pixelSize: Units.fontTitle
        font.bold: true
        color: AppAppearance.brandColor
    }
}
