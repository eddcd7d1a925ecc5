import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The agent section header's new-agent button, made from its file at the
// header's first hover (the header's file binds its components, which a
// Loader of Qt 6.4 cannot make); it shows only while the header is hovered.
SidebarIconButton {
    id: root

    required property SidebarViewState sidebar
    required property bool isShown

    objectName: "newAgentButton"
    symbol: "plus"
    tooltip: I18n.t("subAgents.action.new")
    opacity: root.isShown ? 1 : 0
    enabled: root.isShown
    onClicked: {
        root.sidebar.clearSessionRowState()
        root.sidebar.actions.requestCreateAgent()
    }
}
