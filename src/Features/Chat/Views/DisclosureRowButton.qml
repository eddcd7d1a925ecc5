import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization

// A row of an answer that folds something open below it, drawn by its
// content item. Only while there is something to open is it a button, named
// by its label; Qt 6.4 lets QML set no "expanded" state, so its description
// says whether it is open.
AbstractButton {
    id: root

    required property string label
    property bool expandable: true
    property bool expanded: false

    padding: 0
    hoverEnabled: root.expandable
    focusPolicy: root.expandable ? Qt.TabFocus : Qt.NoFocus
    Accessible.role: root.expandable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.label
    Accessible.description: !root.expandable ? ""
                            : root.expanded ? I18n.t("accessibility.state.expanded", "Expanded")
                                            : I18n.t("accessibility.state.collapsed", "Collapsed")
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    HoverHandler {
        enabled: root.expandable
        cursorShape: Qt.PointingHandCursor
    }
    FocusRing { shown: root.visualFocus }
}
