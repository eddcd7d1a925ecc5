import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The menu of a file chip in the timeline: open it with the desktop's
// application, show it in the file manager, or copy its path.
Menu {
    id: menu

    required property string path

    objectName: "fileChipMenu"

    ChatBubbleRules { id: rules }

    component SymbolMenuItem: MenuItem {
        id: item
        required property string symbol
        icon.source: "qrc:/Symbols/" + item.symbol + ".svg"
        icon.color: AppAppearance.labelColor
        icon.width: Units.iconS
        icon.height: Units.iconS
        palette.windowText: AppAppearance.labelColor
    }

    SymbolMenuItem {
        objectName: "fileChipOpenExternal"
        symbol: "arrow.up.forward.app"
        text: I18n.t("chat.fileChip.openExternal")
        onTriggered: rules.openWithSystem(menu.path)
    }
    SymbolMenuItem {
        objectName: "fileChipReveal"
        symbol: "folder"
        text: I18n.t("chat.fileChip.revealInFinder")
        onTriggered: rules.revealInFileManager(menu.path)
    }
    SymbolMenuItem {
        objectName: "fileChipCopyPath"
        symbol: "doc.on.doc"
        text: I18n.t("chat.fileChip.copyPath")
        onTriggered: rules.copyText(menu.path)
    }
}
