import QtQuick
import QtQuick.Controls.Basic
import Zorvath.Localization
import Zorvath.Features.Chat

// The menu of a file chip in the timeline: open it with the desktop's
// application, show it in the file manager, copy its path, or preview it in
// the app's inspector.
Menu {
    id: menu

    required property string path

    signal preview(string path)

    objectName: "fileChipMenu"

    ChatBubbleRules { id: rules }

    MenuItem {
        objectName: "fileChipOpenExternal"
        text: I18n.t("chat.fileChip.openExternal")
        onTriggered: rules.openWithSystem(menu.path)
    }
    MenuItem {
        objectName: "fileChipReveal"
        text: I18n.t("chat.fileChip.revealInFinder")
        onTriggered: rules.revealInFileManager(menu.path)
    }
    MenuItem {
        objectName: "fileChipCopyPath"
        text: I18n.t("chat.fileChip.copyPath")
        onTriggered: rules.copyText(menu.path)
    }
    MenuItem {
        objectName: "fileChipPreview"
        text: I18n.t("chat.fileChip.preview")
        onTriggered: menu.preview(menu.path)
    }
}
