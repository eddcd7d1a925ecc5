import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The attach button's menu. Qt's file dialog picks files or a folder, not
// both at once, so each has its item.
Menu {
    id: menu

    signal filesRequested()
    signal folderRequested()

    objectName: "attachMenu"
    y: -implicitHeight - Units.spacingXS

    MenuItem {
        objectName: "attachFilesItem"
        text: qsTranslate("ComposerInputCard", "Attach Files…")
        onTriggered: menu.filesRequested()
    }
    MenuItem {
        objectName: "attachFolderItem"
        text: qsTranslate("ComposerInputCard", "Attach a Folder…")
        onTriggered: menu.folderRequested()
    }
}
