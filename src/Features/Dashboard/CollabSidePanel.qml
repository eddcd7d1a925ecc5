import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The collaboration region at the leading edge of the page area: the panel
// with its resize handle, or the narrow strip that stands in for it.
RowLayout {
    id: root

    required property DashboardWindowState windowState
    required property CollabPanelViewModel panel

    spacing: 0

    Rectangle {
        objectName: "collabPanel"
        visible: !root.windowState.collabPanelCollapsed
        Layout.fillHeight: true
        Layout.preferredWidth: root.windowState.collabPanelWidth
        color: AppAppearance.controlBackgroundColor

        // The panel is loaded from its file the first time the region shows
        // it, then kept with its state.
        FileLoader {
            anchors.fill: parent
            visible: root.panel.hasEngine
            file: "qrc:/qt/qml/Zorvath/Features/Collab/Views/CollabWindowView.qml"
            isWanted: root.visible && !root.windowState.collabPanelCollapsed
            keepsItem: true
            initialProperties: ({ objectName: "collabWindowView", viewModel: root.panel })
        }

        ColumnLayout {
            objectName: "collabEngineless"
            visible: !root.panel.hasEngine
            anchors.centerIn: parent
            width: parent.width - 2 * Units.spacingL
            spacing: Units.spacingS

            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "arrow.triangle.branch"
                color: AppAppearance.tertiaryLabelColor
                Layout.preferredWidth: Units.iconXL
                Layout.preferredHeight: Units.iconXL
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("dashboard.collab.empty")
                font.pixelSize: Units.fontSmall
                color: AppAppearance.secondaryLabelColor
            }
        }
    }

    // The resize handle: a hairline on a faint band, five points wide.
    Rectangle {
        objectName: "collabDragHandle"
        visible: !root.windowState.collabPanelCollapsed
        Layout.fillHeight: true
        Layout.preferredWidth: Units.spacingXS + 1
        color: AppAppearance.hoverBackgroundColor

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1
            height: parent.height
            color: AppAppearance.separatorColor
        }
        HoverHandler { cursorShape: Qt.SplitHCursor }
        DragHandler {
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            onTranslationChanged: root.windowState.dragCollabPanel(translation.x)
            onActiveChanged: if (!active) root.windowState.endCollabPanelDrag()
        }
    }

    Rectangle {
        objectName: "collabCollapsedStrip"
        visible: root.windowState.collabPanelCollapsed
        Layout.fillHeight: true
        Layout.preferredWidth: Units.spacingXL
        color: AppAppearance.controlBackgroundColor

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: AppAppearance.separatorColor
        }

        ColumnLayout {
            anchors.centerIn: parent
            spacing: Units.spacingXS + Units.spacingXXS
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "chevron.right"
                color: AppAppearance.secondaryLabelColor
                Layout.preferredWidth: Units.iconXS
                Layout.preferredHeight: Units.iconXS
            }
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "arrow.triangle.branch"
                color: AppAppearance.secondaryLabelColor
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
            }
            Text {
                objectName: "collapsedProgress"
                Layout.alignment: Qt.AlignHCenter
                visible: root.panel.tasks.cards.count > 0
                text: root.panel.progressText
                font.pixelSize: Units.fontCaption - 2
                font.weight: Font.Medium
                font.family: "monospace"
                color: AppAppearance.secondaryLabelColor
            }
        }

        // The whole strip, top to bottom, expands the panel.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.windowState.collabPanelCollapsed = false
        }
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: I18n.t("dashboard.collab.expand")
        }
    }
}
