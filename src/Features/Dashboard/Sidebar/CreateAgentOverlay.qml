import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The card that adds an agent by its ID. It closes when Create is pressed;
// the agent is selected once the core lists it.
DashboardModalOverlay {
    id: overlay

    required property DashboardSidebarActions actions
    property bool isDark: AppAppearance.isDark
    property bool isOpen: false
    readonly property bool canCreate: actions.isValidNewAgentId(idField.text.trim())

    isPresented: isOpen
    scrimOpacity: isDark ? 0.24 : 0.12
    onDismiss: close()

    function open() {
        idField.text = ""
        isOpen = true
        focusLater.restart()
    }
    function close() {
        isOpen = false
        idField.focus = false
    }
    function create() {
        if (!canCreate)
            return
        actions.createAgent(idField.text.trim())
        close()
    }

    // The field takes the keyboard once the card is on screen.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: idField.forceActiveFocus()
    }

    Rectangle {
        objectName: "createAgentCard"
        width: Math.min(460, Math.max(360, overlay.width - 64))
        height: content.implicitHeight + 2 * Units.spacingXL
        radius: 18
        color: AppAppearance.cardBackgroundColor
        border.width: 1
        border.color: AppAppearance.primary(overlay.isDark ? 0.10 : 0.06)

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: Units.spacingXL
            spacing: Units.spacingM

            Text {
                text: qsTr("New agent")
                font.pixelSize: Units.fontTitle2
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            TextField {
                id: idField
                objectName: "agentIdField"
                Layout.fillWidth: true
                placeholderText: qsTr("Agent ID")
                font.pixelSize: Units.fontBodyLarge
                selectByMouse: true
                onAccepted: overlay.create()
                Keys.onEscapePressed: overlay.close()
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Letters, digits, - and _, up to 64 characters")
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingS

                Item { Layout.fillWidth: true }
                Button {
                    text: qsTr("Cancel")
                    onClicked: overlay.close()
                }
                Button {
                    objectName: "createButton"
                    text: qsTr("Create")
                    highlighted: true
                    enabled: overlay.canCreate
                    onClicked: overlay.create()
                }
            }
        }
    }
}
