import QtQuick
import Zorvath.DesignSystem

// A catalog or installed row of a catalog page's list, in the page's column
// with its divider. The kind's page gives it its trailing controls; a click
// on the row opens the entry's detail.
Item {
    id: row

    // The page the row belongs to.
    required property CatalogTabView tab
    // The object name of the row itself.
    required property string rowName
    required property string rowKey
    required property string displayName
    required property string rowDescription
    required property string systemIconName
    required property string iconSource
    required property int control
    required property bool isInstalling
    required property bool showsDivider
    default property alias trailingControls: frame.trailingControls
    readonly property bool hovered: frame.hovered

    width: row.tab.width
    height: frame.implicitHeight + (row.showsDivider ? 1 : 0)

    CatalogListRowFrame {
        id: frame
        objectName: row.rowName
        x: row.tab.columnX
        width: row.tab.columnWidth
        kindStyle: row.tab.kindStyle
        displayName: row.displayName
        rowDescription: row.rowDescription
        systemIconName: row.systemIconName
        iconSource: row.iconSource
        onOpened: row.tab.catalogPage.presentDetail(row.rowKey)
    }
    ListRowDivider {
        visible: row.showsDivider
        x: row.tab.columnX + 56
        y: frame.height
        width: row.tab.columnWidth - 56
    }
}
