import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The sidebar's expandable row: a header with an optional icon, the title, a
// chevron and hover-only actions, and the children below while expanded.
// The caller owns the expansion and says what a tap means. The hover actions
// are made from their file at the row's first hover, then kept, so a sidebar
// of many rows builds none of them before it is drawn.
Column {
    id: row

    required property string title
    required property bool isExpanded
    property real titlePixelSize: Units.fontBodyLarge
    property int rowHeight: Units.controlHeightS
    property int verticalPadding: Units.spacingXS
    property bool hasSelectAction: false
    property bool showsChevronAlways: false
    property bool showsIconSlot: false
    property string iconName: ""
    property bool isSelected: false
    readonly property bool isHovering: headerHover.hovered
    default property alias rowChildren: childColumn.data
    // The actions shown while the pointer is over the header: a view's file
    // and its initial properties.
    property alias hoverActionsFile: rowActions.file
    property alias hoverActionsProperties: rowActions.initialProperties
    // An icon of the caller's own in the icon slot, in place of `iconName`.
    property alias iconItems: iconSlot.data

    // A tap on the header with a select action, else toggle.
    signal selected()
    signal toggled()
    signal contextMenuRequested(real x, real y)

    width: parent ? parent.width : implicitWidth
    spacing: 0
    clip: true

    Rectangle {
        id: header
        objectName: "rowHeader"
        width: row.width
        height: row.rowHeight + 2 * row.verticalPadding
        radius: Units.radiusM
        color: Qt.alpha(AppAppearance.primaryColor, row.isSelected ? (AppAppearance.isDark ? 0.15 : 0.085)
                                                    : row.isHovering ? (AppAppearance.isDark ? 0.10 : 0.058) : 0)
        Behavior on color { ColorAnimation { duration: Units.durationFast } }

        // Tab reaches the header; Return does what a tap does, Right and
        // Left open and close it.
        activeFocusOnTab: true
        Accessible.role: row.hasSelectAction ? Accessible.ListItem : Accessible.Button
        Accessible.name: row.title
        Accessible.description: row.isExpanded ? I18n.t("accessibility.state.expanded", "Expanded")
                                               : I18n.t("accessibility.state.collapsed", "Collapsed")
        Accessible.selectable: row.hasSelectAction
        Accessible.selected: row.isSelected
        Accessible.onPressAction: row.hasSelectAction ? row.selected() : row.toggled()
        Keys.onReturnPressed: row.hasSelectAction ? row.selected() : row.toggled()
        Keys.onEnterPressed: row.hasSelectAction ? row.selected() : row.toggled()
        Keys.onSpacePressed: row.hasSelectAction ? row.selected() : row.toggled()
        // A folded row leaves Left to the list, which goes to its group.
        Keys.onRightPressed: if (!row.isExpanded) row.toggled()
        Keys.onLeftPressed: event => {
            if (row.isExpanded)
                row.toggled()
            else
                event.accepted = false
        }
        FocusRing { inside: true; shown: header.activeFocus; radius: Units.radiusM }

        HoverHandler { id: headerHover }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: row.hasSelectAction ? row.selected() : row.toggled()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => row.contextMenuRequested(point.position.x, point.position.y)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingS
            anchors.rightMargin: Units.spacingS
            spacing: Units.spacingS + Units.spacingXXS

            Item {
                id: iconSlot
                visible: row.showsIconSlot
                Layout.preferredWidth: Math.max(Units.iconS, childrenRect.width)
                Layout.preferredHeight: Math.max(Units.iconS, childrenRect.height)

                // Made only for a named icon: most rows have none or one of
                // their own. The icon reads this row; the linter of Qt 6.4
                // flags that unless the component is bound, and its Loader
                // cannot load bound components.
                // qmllint disable unqualified
                Loader {
                    active: row.iconName.length > 0
                    sourceComponent: SymbolIcon {
                        width: Units.iconS
                        height: Units.iconS
                        name: row.iconName
                        color: AppAppearance.secondaryLabelColor
                    }
                }
                // qmllint enable unqualified
            }
            Text {
                objectName: "rowTitle"
                text: row.title
                font.pixelSize: row.titlePixelSize
                color: AppAppearance.labelColor
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.preferredWidth: implicitWidth
                Layout.maximumWidth: header.width - 2 * Units.spacingXL - 2 * Units.spacingL
            }
            Item {
                objectName: "chevron"
                implicitWidth: Units.iconS
                implicitHeight: row.rowHeight
                opacity: row.showsChevronAlways || row.isHovering || row.isExpanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Units.durationFast } }

                SymbolIcon {
                    anchors.centerIn: parent
                    width: Units.iconXS
                    height: Units.iconXS
                    name: row.isExpanded ? "chevron.down" : "chevron.right"
                    color: AppAppearance.secondaryLabelColor
                }
                TapHandler {
                    enabled: row.hasSelectAction
                    onTapped: row.toggled()
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: Units.spacingS }
        }

        FileLoader {
            id: rowActions
            objectName: "rowActions"
            isWanted: row.isHovering
            keepsItem: true
            anchors.right: parent.right
            anchors.rightMargin: Units.spacingS
            anchors.verticalCenter: parent.verticalCenter
            opacity: row.isHovering ? 1 : 0
            enabled: row.isHovering
            Behavior on opacity { NumberAnimation { duration: Units.durationFast } }
        }
    }

    CollapsibleChildColumn {
        id: childColumn
        width: row.width
        isExpanded: row.isExpanded
        spacing: 0
    }
}
