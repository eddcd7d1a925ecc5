import QtQuick
import Zorvath.DesignSystem

// A skill's picture on its tile: the icon file once decoded off the main
// thread, else the wand symbol.
Rectangle {
    id: root

    // An image source of the icon cache; empty for none.
    required property string iconSource
    property real size: 32

    readonly property bool showsImage: image.status === Image.Ready

    objectName: "skillCatalogIcon"
    implicitWidth: root.size + 12
    implicitHeight: root.size + 12
    radius: Units.radiusM
    color: !root.showsImage && AppAppearance.isDark ? AppAppearance.fixedBlack(0.32)
                                                    : AppAppearance.controlBackgroundColor

    Image {
        id: image
        objectName: "skillIconImage"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: root.showsImage
        source: root.iconSource
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    SymbolIcon {
        objectName: "skillIconSymbol"
        anchors.centerIn: parent
        width: root.size * 0.58
        height: root.size * 0.58
        visible: !root.showsImage
        name: "wand.and.sparkles"
        color: AppAppearance.labelColor
    }
}
