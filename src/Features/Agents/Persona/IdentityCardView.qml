import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// The main agent's identity as IDENTITY.md states it: fields shown as they are.
Rectangle {
    id: root

    required property parsedIdentity identity

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 2 * (Units.spacingL + Units.spacingXS)
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Units.spacingL + Units.spacingXS
        spacing: Units.spacingL

        AgentAvatarImage {
            size: 56
            isExpanded: false
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingXS
            Text {
                objectName: "identityName"
                Layout.fillWidth: true
                text: root.identity.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle2
                font.bold: true
                color: AppAppearance.labelColor
            }
            RowLayout {
                spacing: Units.spacingS
                Text {
                    objectName: "identityCreature"
                    text: root.identity.creature
                    textFormat: Text.PlainText
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    visible: root.identity.vibe !== ""
                    text: qsTr("·")
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.secondaryLabelColor
                }
                Rectangle {
                    objectName: "identityVibe"
                    visible: root.identity.vibe !== ""
                    implicitWidth: vibe.implicitWidth + 2 * Units.spacingS
                    implicitHeight: vibe.implicitHeight + 2 * Units.spacingXXS
                    radius: Units.radiusS + Units.spacingXXS
                    color: Qt.alpha(AppAppearance.accentColor, 0.15)
                    Text {
                        id: vibe
                        anchors.centerIn: parent
                        text: root.identity.vibe
                        textFormat: Text.PlainText
                        font.pixelSize: Units.fontBody
                        color: AppAppearance.labelColor
                    }
                }
            }
        }
    }
}
