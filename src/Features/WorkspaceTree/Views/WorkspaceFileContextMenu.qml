import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.WorkspaceTree
import Zorvath.Localization

// The menu of a tree row, one for the whole tree: each right click fills it
// with that row's entry and opens it at the pointer.
Menu {
    id: menu

    required property WorkspaceFileTree tree
    property string path: ""
    property bool isDirectory: false
    readonly property bool offersPaste: menu.isDirectory && menu.tree.clipboardPath.length > 0

    function show(entryPath: string, entryIsDirectory: bool) {
        menu.path = entryPath
        menu.isDirectory = entryIsDirectory
        menu.popup()
    }

    component SymbolMenuItem: MenuItem {
        id: item
        required property string symbol
        property color tint: AppAppearance.labelColor
        icon.source: "qrc:/Symbols/" + item.symbol + ".svg"
        icon.color: item.tint
        icon.width: Units.iconS
        icon.height: Units.iconS
        palette.windowText: item.tint
    }

    objectName: "workspaceFileContextMenu"

    SymbolMenuItem {
        objectName: "workspaceFileNewFile"
        symbol: "doc.badge.plus"
        text: I18n.t("workspace.files.newFile")
        onTriggered: menu.tree.beginNewItem(menu.path, menu.isDirectory, false)
    }
    SymbolMenuItem {
        objectName: "workspaceFileNewFolder"
        symbol: "folder.badge.plus"
        text: I18n.t("workspace.files.newFolder")
        onTriggered: menu.tree.beginNewItem(menu.path, menu.isDirectory, true)
    }
    MenuSeparator {}
    SymbolMenuItem {
        objectName: "workspaceFileRename"
        symbol: "pencil"
        text: I18n.t("common.action.rename")
        onTriggered: menu.tree.beginRename(menu.path)
    }
    MenuSeparator {}
    SymbolMenuItem {
        objectName: "workspaceFileCut"
        symbol: "scissors"
        text: I18n.t("workspace.files.cut")
        onTriggered: menu.tree.cut(menu.path)
    }
    SymbolMenuItem {
        objectName: "workspaceFileCopy"
        symbol: "doc.on.doc"
        text: I18n.t("workspace.files.copy")
        onTriggered: menu.tree.copy(menu.path)
    }
    SymbolMenuItem {
        objectName: "workspaceFilePaste"
        symbol: "doc.on.clipboard"
        text: I18n.t("workspace.files.paste")
        visible: menu.offersPaste
        height: visible ? implicitHeight : 0
        onTriggered: menu.tree.performPaste(menu.path)
    }
    MenuSeparator {}
    SymbolMenuItem {
        objectName: "workspaceFileDelete"
        symbol: "trash"
        tint: AppAppearance.dangerColor
        text: I18n.t("common.action.delete")
        onTriggered: menu.tree.requestDelete(menu.path)
    }
}
