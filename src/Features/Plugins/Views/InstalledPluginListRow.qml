import QtQuick
import Zorvath.Features.Plugins

// An installed plugin with whether it is loaded.
PluginListRowFrame {
    id: root

    required property int control

    objectName: "installedPluginListRow"

    PluginStatusMark {
        isEnabled: root.control === PluginContentRow.LoadedMark
    }
}
