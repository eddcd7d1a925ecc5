import QtQuick
import Zorvath.DesignSystem

// An entry's picture on its tile: the catalog's symbol, else its icon file
// once decoded off the main thread, else the kind's default symbol.
Rectangle {
    id: root

    required property CatalogKindStyle kindStyle
    // Empty for none.
    required property string systemIconName
    // An image source of the icon cache; empty for none.
    required property string iconSource
    property real size: 32

    readonly property bool showsImage: root.systemIconName === "" && image.status === Image.Ready
    readonly property bool showsDefaultSymbol: root.systemIconName === "" && !root.showsImage

    objectName: root.kindStyle.kindName + "CatalogIcon"
    implicitWidth: root.size + 12
    implicitHeight: root.size + 12
    radius: Units.radiusM
    color: root.showsDefaultSymbol && AppAppearance.isDark ? AppAppearance.fixedBlack(0.32)
                                                           : AppAppearance.controlBackgroundColor

    Image {
        id: image
        objectName: root.kindStyle.kindName + "IconImage"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: root.showsImage
        source: root.systemIconName === "" ? root.iconSource : ""
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    SymbolIcon {
        objectName: root.kindStyle.kindName + "IconSymbol"
        anchors.centerIn: parent
        width: root.size * root.kindStyle.symbolScale
        height: root.size * root.kindStyle.symbolScale
        visible: !root.showsImage
        name: root.systemIconName !== "" ? root.systemIconName : root.kindStyle.defaultSymbol
        fallbackName: root.kindStyle.defaultSymbol
        color: AppAppearance.labelColor
    }
}
