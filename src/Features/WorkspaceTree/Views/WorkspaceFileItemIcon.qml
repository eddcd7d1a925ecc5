import QtQuick
import Zorvath.DesignSystem

// An entry's icon: the drawn folder, open or closed, or the file's symbol.
Item {
    id: root

    required property bool isDirectory
    required property bool isExpanded
    required property string iconName

    implicitWidth: Units.iconL
    implicitHeight: Units.iconL

    WorkspaceFolderIcon {
        visible: root.isDirectory
        anchors.centerIn: parent
        size: Units.iconL
        isExpanded: root.isExpanded
    }
    SymbolIcon {
        visible: !root.isDirectory
        anchors.centerIn: parent
        width: Units.iconM + 1
        height: Units.iconM + 1
        name: root.iconName
        color: AppAppearance.secondaryLabelColor
    }
}
