import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// One catalogue entry: name, division and description, and a check mark
// when the entry is installed. A click opens its detail page.
Rectangle {
    id: root

    required property MarketplaceViewModel viewModel
    required property string agentId
    required property string name
    required property string division
    required property string description

    readonly property bool isSelected: root.viewModel.selectedAgentId === root.agentId
    readonly property bool isHovering: hover.hovered
    // Asked again after every installation the page hears of.
    readonly property bool isInstalled: {
        void root.viewModel.installRefreshID
        return root.viewModel.isInstalled(root.agentId)
    }

    objectName: "agentCard"
    implicitHeight: content.implicitHeight + 2 * Units.spacingM
    radius: 10
    color: Qt.alpha(AppAppearance.controlBackgroundColor, root.isSelected || root.isHovering ? 1 : 0.5)
    border.width: 1
    border.color: root.isSelected ? Qt.alpha(AppAppearance.accentColor, 0.72)
                : root.isHovering ? Qt.alpha(AppAppearance.accentColor, 0.5)
                : Qt.rgba(0.5, 0.5, 0.5, 0.2)

    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    Accessible.role: Accessible.ListItem
    Accessible.name: root.name
    Accessible.selectable: true
    Accessible.selected: root.isSelected
    Accessible.onPressAction: root.viewModel.presentDetail(root.agentId)
    activeFocusOnTab: true
    Keys.onReturnPressed: root.viewModel.presentDetail(root.agentId)
    Keys.onEnterPressed: root.viewModel.presentDetail(root.agentId)
    Keys.onSpacePressed: root.viewModel.presentDetail(root.agentId)
    FocusRing { shown: root.activeFocus; radius: root.radius + Units.focusRingGap }

    HoverHandler { id: hover }
    TapHandler { onTapped: root.viewModel.presentDetail(root.agentId) }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Units.spacingM
        spacing: Units.spacingS

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingS

            AgentAvatarImage { size: 28 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXXS
                Text {
                    Layout.fillWidth: true
                    text: root.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Units.fontBody
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                Text {
                    Layout.fillWidth: true
                    text: root.division
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 10
                    color: AppAppearance.accentColor
                }
            }
            SymbolIcon {
                objectName: "installedMark"
                visible: root.isInstalled
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
                name: "checkmark.circle.fill"
                color: AppAppearance.successColor
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.description
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
