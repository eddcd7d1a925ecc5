import QtQuick
import Zorvath.DesignSystem

// A plugin's picture on its tile: the catalog's symbol, else its icon file
// once decoded, else the default symbol.
Rectangle {
    id: root

    required property string defaultSystemIconName
    // Empty for none.
    required property string systemIconName
    // An image source of the icon cache; empty for none.
    required property string iconSource
    property real size: 32

    readonly property bool showsImage: root.systemIconName === "" && image.status === Image.Ready
    readonly property bool showsDefaultSymbol: root.systemIconName === "" && !root.showsImage

    objectName: "pluginCatalogIcon"
    implicitWidth: root.size + 12
    implicitHeight: root.size + 12
    radius: Units.radiusM
    color: root.showsDefaultSymbol && AppAppearance.isDark ? AppAppearance.fixedBlack(0.32)
                                                           : AppAppearance.controlBackgroundColor

    Image {
        id: image
        objectName: "pluginIconImage"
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
        objectName: "pluginIconSymbol"
        anchors.centerIn: parent
        width: root.size * 0.72
        height: root.size * 0.72
        visible: !root.showsImage
        name: root.systemIconName !== "" ? root.systemIconName : root.defaultSystemIconName
        fallbackName: root.defaultSystemIconName
        color: AppAppearance.labelColor
    }
}
