import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The context menu of a chat row, one for the whole sidebar: each right click
// fills it with that row's chat and opens it at the pointer.
Menu {
    id: menu

    required property SidebarViewState sidebar

    property string sessionId: ""
    property string sessionTitle: ""
    property bool isPinned: false
    property bool isArchived: false

    function show(chatId, chatTitle, pinned, archived) {
        sessionId = chatId
        sessionTitle = chatTitle
        isPinned = pinned
        isArchived = archived
        popup()
    }

    objectName: "sessionRowMenu"

    MenuItem {
        text: I18n.t("dashboard.session.action.rename")
        onTriggered: {
            menu.sidebar.clearSessionRowState()
            menu.sidebar.actions.requestRenameSession(menu.sessionId, menu.sessionTitle)
        }
    }
    MenuItem {
        text: I18n.t(menu.isPinned ? "dashboard.session.action.unpin" : "dashboard.session.action.pin")
        onTriggered: menu.sidebar.actions.togglePinSession(menu.sessionId)
    }
    MenuItem {
        text: I18n.t("dashboard.session.action.export")
        onTriggered: menu.sidebar.actions.exportSession(menu.sessionId)
    }
    MenuSeparator {}
    MenuItem {
        text: I18n.t(menu.isArchived ? "dashboard.session.action.unarchive" : "dashboard.session.action.archive")
        onTriggered: {
            menu.sidebar.clearSessionRowState()
            if (menu.isArchived)
                menu.sidebar.actions.unarchiveSession(menu.sessionId)
            else
                menu.sidebar.actions.archiveSession(menu.sessionId)
        }
    }
    MenuItem {
        text: I18n.t("common.action.delete")
        palette.windowText: AppAppearance.dangerColor
        onTriggered: menu.sidebar.armDelete(menu.sessionId)
    }
}
