import QtQuick
import Zorvath.DesignSystem

// The layout every catalog row shares: the icon tile, the name over up to
// two lines of description, and a trailing control. A click anywhere on the
// row opens the entry; the trailing control takes its own clicks.
Item {
    id: root

    required property CatalogKindStyle kindStyle
    required property string displayName
    required property string rowDescription
    required property string systemIconName
    required property string iconSource
    // The controls at the trailing edge; only the visible ones take room.
    default property alias trailingControls: trailingSlot.data
    readonly property bool hovered: hover.hovered

    signal opened()

    implicitHeight: Math.max(icon.implicitHeight, texts.implicitHeight) + 18

    // A list item for the keyboard and screen readers: Tab reaches it,
    // Return opens it as a click does.
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: root.displayName
    Accessible.description: root.rowDescription
    Accessible.onPressAction: root.opened()
    Keys.onReturnPressed: root.opened()
    Keys.onEnterPressed: root.opened()
    Keys.onSpacePressed: root.opened()
    FocusRing { inside: true; shown: root.activeFocus; radius: Units.radiusM }

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: Units.radiusM
        color: !root.hovered ? "transparent"
               : AppAppearance.isDark ? Qt.rgba(1, 1, 1, 0.075) : AppAppearance.fixedBlack(0.065)
    }
    HoverHandler {
        id: hover
    }
    // Under the row's parts: a control on the row keeps its own clicks.
    MouseArea {
        objectName: "rowClickArea"
        anchors.fill: parent
        onClicked: root.opened()
    }

    CatalogIcon {
        id: icon
        x: Units.spacingS
        anchors.verticalCenter: parent.verticalCenter
        kindStyle: root.kindStyle
        systemIconName: root.systemIconName
        iconSource: root.iconSource
        size: 32
    }
    Column {
        id: texts
        x: icon.x + icon.width + 14
        width: trailingSlot.x - Units.spacingL - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.spacingXS

        Text {
            objectName: root.kindStyle.kindName + "DisplayName"
            width: parent.width
            text: root.displayName
            font.pixelSize: Units.fontBodyLarge
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: root.kindStyle.kindName + "Description"
            width: parent.width
            visible: text !== ""
            text: root.rowDescription
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Row {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: Units.spacingS
        anchors.verticalCenter: parent.verticalCenter
    }
}
