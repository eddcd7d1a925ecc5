import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The context menu of a project folder row, one for the whole sidebar: each
// right click opens it at the pointer for that row, whose signals it sends.
Menu {
    id: menu

    // Null once the row is gone.
    property AgentProjectFolderRow row: null

    function show(folderRow: AgentProjectFolderRow) {
        menu.row = folderRow
        menu.popup()
    }

    objectName: "projectFolderMenu"

    MenuItem {
        text: I18n.t("workspace.project.newChat")
        onTriggered: {
            if (menu.row)
                menu.row.newSession()
        }
    }
    MenuItem {
        text: I18n.t("workspace.project.revealInFinder")
        onTriggered: {
            if (menu.row)
                menu.row.revealInFinder()
        }
    }
    MenuSeparator {}
    MenuItem {
        text: I18n.t("workspace.project.removeFromAgent")
        palette.windowText: AppAppearance.dangerColor
        onTriggered: {
            if (menu.row)
                menu.row.removeFromAgent()
        }
    }
}
