import QtQuick
import Zorvath.Features.Plugins

// A catalog plugin: its status mark once installed, else the install
// control, else a warning that the core cannot install it.
PluginListRowFrame {
    id: root

    required property int control
    required property bool isInstalling

    signal installRequested()

    objectName: "catalogPluginListRow"

    PluginStatusMark {
        visible: root.control === PluginContentRow.LoadedMark || root.control === PluginContentRow.DisabledMark
        isEnabled: root.control === PluginContentRow.LoadedMark
    }
    PluginInstallControl {
        visible: root.control === PluginContentRow.Install
        isInstalling: root.isInstalling
        rowHovered: root.hovered
        onClicked: root.installRequested()
    }
    PluginUnavailableMark {
        visible: root.control === PluginContentRow.Unavailable
    }
}
