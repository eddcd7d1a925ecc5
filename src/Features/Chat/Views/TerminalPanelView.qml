import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The terminal panel below the chat: a resize handle, a header with its title
// and a close button, over the terminal area of the agent's workspace.
Rectangle {
    id: root

    property string workspacePath: ""
    property real terminalHeight: 120
    signal closeRequested()
    signal heightRequested(real height)

    implicitHeight: column.implicitHeight
    radius: Units.radiusXL
    color: AppAppearance.windowBackgroundColor
    border.color: AppAppearance.separatorColor
    clip: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        TerminalDragHandle {
            Layout.fillWidth: true
            terminalHeight: root.terminalHeight
            onHeightRequested: height => root.heightRequested(height)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingM
            Layout.rightMargin: Units.spacingS
            spacing: Units.spacingS
            SymbolIcon {
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
                name: "terminal"
                color: AppAppearance.secondaryLabelColor
            }
            Label {
                Layout.fillWidth: true
                text: I18n.t("dashboard.terminal.title")
                font.pixelSize: Units.fontSmall
                font.weight: Font.DemiBold
                color: AppAppearance.secondaryLabelColor
            }
            ToolButton {
                objectName: "terminalCloseButton"
                Accessible.name: qsTr("Close terminal")
                onClicked: root.closeRequested()
                contentItem: SymbolIcon {
                    implicitWidth: Units.iconXS
                    implicitHeight: Units.iconXS
                    name: "xmark"
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
        Label {
            objectName: "terminalFolder"
            Layout.fillWidth: true
            Layout.preferredHeight: root.terminalHeight
            Layout.leftMargin: Units.spacingM
            Layout.rightMargin: Units.spacingM
            text: root.workspacePath
            elide: Text.ElideMiddle
            verticalAlignment: Text.AlignTop
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            color: AppAppearance.tertiaryLabelColor
        }
    }
}
