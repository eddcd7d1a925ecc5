import QtQuick
import Zorvath.DesignSystem

// What a tree shows when its folder lists nothing: a faint symbol over a line.
Column {
    id: root

    required property string symbol
    required property string text

    topPadding: Units.spacingXL + Units.spacingXS
    bottomPadding: Units.spacingXL + Units.spacingXS
    spacing: Units.spacingS

    SymbolIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Units.iconXL - Units.spacingXS
        height: Units.iconXL - Units.spacingXS
        name: root.symbol
        color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.65)
    }
    Text {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }
}
