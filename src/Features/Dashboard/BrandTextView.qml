import QtQuick
import Zorvath.DesignSystem

// The two-part wordmark: "Zor" (white in dark, black in light) and a red "Vath".
Row {
    spacing: 0

    Text {
        objectName: "brandFirst"
        text: qsTr("Zor")
        font.pixelSize: 22
        font.bold: true
        color: AppAppearance.isDark ? "white" : "black"
    }
    Text {
        objectName: "brandSecond"
        text: qsTr("Vath")
        font.pixelSize: 22
        font.bold: true
        color: "red"
    }
}
