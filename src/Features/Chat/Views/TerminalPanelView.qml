import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Shapes
import Zorvath.DesignSystem
import Zorvath.Features.Chat.Terminal
import Zorvath.Localization

// The terminal panel below the chat: a resize handle, a header with its title
// and a close button, over the terminal area of the agent's workspace, on a
// rounded card with a hairline outline and a soft shadow above it.
Item {
    id: root

    // While open a shell runs; closing ends it, and the next opening starts
    // a fresh one in the workspace of that moment. The shell is kept by
    // `sessions`, so a panel rebuilt under a new language takes it up.
    property bool open: false
    property TerminalSessionHost sessions: null
    property string workspacePath: ""
    property real terminalHeight: 120
    signal closeRequested()
    signal heightRequested(real height)

    implicitHeight: column.implicitHeight

    SoftShadow {
        anchors.fill: parent
        blurRadius: 8
        cornerRadius: card.radius
        offsetY: -2
        strength: 0.08
    }

    Rectangle {
        id: card
        objectName: "terminalPanelCard"
        anchors.fill: parent
        radius: Units.radiusXL
        color: AppAppearance.windowBackgroundColor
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
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppAppearance.separatorColor
            }
            ShellTerminalView {
                objectName: "shellTerminal"
                Layout.fillWidth: true
                Layout.preferredHeight: root.terminalHeight
                host: root.sessions
                active: root.open
                workspacePath: root.workspacePath
                contentPadding: Units.spacingS
                font.pixelSize: Units.fontBody
                foregroundColor: AppAppearance.labelColor
                backgroundColor: AppAppearance.controlBackgroundColor
                cursorColor: AppAppearance.labelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                Accessible.role: Accessible.Terminal
                Accessible.name: I18n.t("dashboard.terminal.title")
                Accessible.description: I18n.t("accessibility.terminal.leave")
            }
        }
    }

    // A clip is square: the terminal area's own background would fill the
    // card's bottom corners, so they are painted back in the colour behind.
    CornerCap {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        cornerRadius: card.radius
        fill: card.color
    }
    CornerCap {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        cornerRadius: card.radius
        fill: card.color
        transform: Scale { origin.x: card.radius / 2; xScale: -1 }
    }

    // The outline is drawn over the content so the terminal area cannot hide it.
    Rectangle {
        objectName: "terminalPanelOutline"
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: AppAppearance.fixedGray(0.2)
    }

    // The area outside a bottom-left rounded corner.
    component CornerCap: Shape {
        id: cap
        property real cornerRadius: Units.radiusXL
        property color fill: AppAppearance.windowBackgroundColor
        width: cap.cornerRadius
        height: cap.cornerRadius
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: -1
            fillColor: cap.fill
            startX: 0
            startY: 0
            PathArc {
                x: cap.cornerRadius
                y: cap.cornerRadius
                radiusX: cap.cornerRadius
                radiusY: cap.cornerRadius
                direction: PathArc.Counterclockwise
            }
            PathLine { x: 0; y: cap.cornerRadius }
            PathLine { x: 0; y: 0 }
        }
    }
}
