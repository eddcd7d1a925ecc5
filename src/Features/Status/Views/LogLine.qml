import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Status

// One line of the gateway log, coloured by its level; its text can be selected.
Item {
    id: root

    required property string text
    required property int level

    readonly property color lineColor: {
        switch (root.level) {
        case GatewayLogLevel.Error: return AppAppearance.dangerColor
        case GatewayLogLevel.Warning: return AppAppearance.warningColor
        case GatewayLogLevel.Info: return AppAppearance.infoColor
        }
        return AppAppearance.labelColor
    }

    implicitHeight: line.implicitHeight

    TextEdit {
        id: line
        width: root.width
        topPadding: 2
        bottomPadding: 2
        text: root.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        font.family: "monospace"
        font.pixelSize: Units.fontCaption
        color: root.lineColor
        selectionColor: AppAppearance.selectionBackgroundColor
        selectedTextColor: AppAppearance.labelColor
    }
}
