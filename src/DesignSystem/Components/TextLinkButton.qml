import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A text that acts as a link, underlined under the pointer: a link for a
// screen reader, named by its text unless `Accessible.name` says better what
// it opens (a path is never a name), pressed by Return, Space or a click.
AbstractButton {
    id: root

    property color textColor: AppAppearance.accentTextColor
    property int pixelSize: Units.fontBody
    property string fontFamily: ""
    property int elide: Text.ElideNone

    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Link
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        elide: root.elide
        font.pixelSize: root.pixelSize
        font.family: root.fontFamily !== "" ? root.fontFamily : root.font.family
        font.underline: root.hovered
        color: root.textColor
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing { shown: root.visualFocus }
}
