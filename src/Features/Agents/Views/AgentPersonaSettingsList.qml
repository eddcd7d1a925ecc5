pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The settings window's persona page: one card per agent; opening a card
// selects that agent, loads its files and shows one editor per file.
ColumnLayout {
    id: root

    required property AgentSettingsEditor editor
    property string expandedAgentId: ""
    property bool areMoreFilesExpanded: false

    function toggleAgent(agentId: string) {
        if (root.expandedAgentId === agentId) {
            root.expandedAgentId = ""
            return
        }
        root.expandedAgentId = agentId
        root.areMoreFilesExpanded = false
        root.editor.openAgent(agentId)
    }

    objectName: "agentPersonaSettingsList"
    spacing: Units.spacingM - Units.spacingXXS
    Component.onCompleted: root.editor.reloadAgents()

    Repeater {
        model: root.editor.agents
        delegate: Rectangle {
            id: card
            required property string agentId
            required property string name
            required property string agentDescription
            required property string model
            required property string workspace
            required property int fileCount
            required property int unsavedCount
            readonly property bool isOpen: root.expandedAgentId === agentId

            objectName: "personaAgentCard-" + agentId
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight
            radius: Units.radiusL
            color: Qt.alpha(AppAppearance.controlBackgroundColor, isOpen ? 0.88 : 0.58)
            border.width: 1
            border.color: isOpen ? Qt.alpha(AppAppearance.accentColor, 0.42) : Qt.alpha(AppAppearance.primaryColor, 0.18)

            ColumnLayout {
                id: cardColumn
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0

                Item {
                    objectName: "personaAgentHeader"
                    Layout.fillWidth: true
                    implicitHeight: header.implicitHeight + 2 * Units.spacingM
                    PressableArea {
                        anchors.fill: parent
                        text: card.name
                        expandable: true
                        expanded: card.isOpen
                        ringInside: true
                        ringRadius: Units.radiusL
                        onClicked: root.toggleAgent(card.agentId)
                    }
                    RowLayout {
                        id: header
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: Units.spacingM
                        SymbolIcon {
                            Layout.preferredWidth: Units.iconXS
                            Layout.preferredHeight: Units.iconXS
                            name: card.isOpen ? "chevron.down" : "chevron.right"
                            color: AppAppearance.secondaryLabelColor
                        }
                        SymbolIcon {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: Units.iconS
                            name: "person.text.rectangle"
                            color: AppAppearance.accentColor
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Units.spacingXS + 1
                            RowLayout {
                                spacing: Units.spacingS
                                Text {
                                    text: card.name
                                    textFormat: Text.PlainText
                                    font.pixelSize: Units.fontBodyLarge
                                    font.weight: Font.DemiBold
                                    color: AppAppearance.labelColor
                                }
                                Text {
                                    text: card.agentId
                                    textFormat: Text.PlainText
                                    font.pixelSize: Units.fontCaption
                                    color: AppAppearance.secondaryLabelColor
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Units.spacingS
                                CaptionLabel {
                                    visible: card.model !== ""
                                    symbol: "cpu"
                                    text: card.model
                                }
                                CaptionLabel {
                                    Layout.fillWidth: true
                                    symbol: "folder"
                                    text: card.workspace
                                    elide: Text.ElideMiddle
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: card.agentDescription !== ""
                                text: card.agentDescription
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: Units.fontCaption
                                color: AppAppearance.secondaryLabelColor
                            }
                        }
                        RowLayout {
                            Layout.leftMargin: Units.spacingM
                            spacing: Units.spacingS
                            Text {
                                text: I18n.formatCount("%lld files", "%lld files", card.fileCount)
                                font.pixelSize: Units.fontCaption
                                color: AppAppearance.secondaryLabelColor
                            }
                            Rectangle {
                                objectName: "unsavedBadge"
                                visible: card.unsavedCount > 0
                                implicitWidth: unsaved.implicitWidth + 14
                                implicitHeight: unsaved.implicitHeight + 6
                                radius: height / 2
                                color: Qt.alpha(AppAppearance.warningColor, 0.14)
                                Text {
                                    id: unsaved
                                    anchors.centerIn: parent
                                    text: I18n.format("%lld unsaved", "%lld unsaved", [card.unsavedCount])
                                    font.pixelSize: Units.fontCaption - 1
                                    font.weight: Font.DemiBold
                                    color: AppAppearance.warningColor
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    implicitHeight: 1
                    visible: card.isOpen
                    color: AppAppearance.separatorColor
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 14
                    visible: card.isOpen
                    spacing: Units.spacingM

                    // Made only while the card is open, so each opening starts with collapsed editors.
                    Repeater {
                        model: card.isOpen ? coreFiles : null
                        delegate: MarkdownFileEditor {
                            required property string fileName
                            objectName: "personaEditor-" + fileName
                            title: fileName
                            onContentEdited: text => root.editor.files.setContent(fileName, text)
                            onSave: root.editor.files.save(fileName)
                        }
                    }

                    Rectangle {
                        objectName: "moreFiles"
                        Layout.fillWidth: true
                        visible: card.isOpen && root.editor.files.optionalCount > 0
                        implicitHeight: moreColumn.implicitHeight + 2 * Units.spacingM
                        radius: Units.radiusM + Units.spacingXXS
                        color: Qt.alpha(AppAppearance.windowBackgroundColor, 0.45)

                        ColumnLayout {
                            id: moreColumn
                            anchors.fill: parent
                            anchors.margins: Units.spacingM
                            spacing: Units.spacingM - Units.spacingXXS

                            Item {
                                Layout.fillWidth: true
                                implicitHeight: moreHeader.implicitHeight
                                PressableArea {
                                    anchors.fill: parent
                                    text: I18n.t("More files", "More files")
                                    expandable: true
                                    expanded: root.areMoreFilesExpanded
                                    onClicked: root.areMoreFilesExpanded = !root.areMoreFilesExpanded
                                }
                                RowLayout {
                                    id: moreHeader
                                    anchors.fill: parent
                                    spacing: Units.spacingS
                                    SymbolIcon {
                                        Layout.preferredWidth: Units.iconXS
                                        Layout.preferredHeight: Units.iconXS
                                        name: root.areMoreFilesExpanded ? "chevron.down" : "chevron.right"
                                        color: AppAppearance.secondaryLabelColor
                                    }
                                    SymbolIcon {
                                        Layout.preferredWidth: Units.iconS
                                        Layout.preferredHeight: Units.iconS
                                        name: "folder.badge.gearshape"
                                        color: AppAppearance.secondaryLabelColor
                                    }
                                    Text {
                                        text: I18n.t("More files", "More files")
                                        font.pixelSize: Units.fontBody
                                        font.weight: Font.DemiBold
                                        color: AppAppearance.labelColor
                                    }
                                    Rectangle {
                                        implicitWidth: moreCount.implicitWidth + 2 * Units.spacingXS + 4
                                        implicitHeight: moreCount.implicitHeight + 2 * Units.spacingXXS
                                        radius: height / 2
                                        color: Qt.alpha(AppAppearance.primaryColor, 0.08)
                                        Text {
                                            id: moreCount
                                            anchors.centerIn: parent
                                            text: root.editor.files.optionalCount
                                            font.pixelSize: Units.fontCaption - 1
                                            font.weight: Font.DemiBold
                                            color: AppAppearance.secondaryLabelColor
                                        }
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                            }

                            Repeater {
                                model: card.isOpen && root.areMoreFilesExpanded ? optionalFiles : null
                                delegate: MarkdownFileEditor {
                                    required property string fileName
                                    objectName: "personaEditor-" + fileName
                                    title: fileName
                                    onContentEdited: text => root.editor.files.setContent(fileName, text)
                                    onSave: root.editor.files.save(fileName)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AgentWorkspaceFilesProxyModel {
        id: coreFiles
        sourceModel: root.editor.files
        group: AgentWorkspaceFilesProxyModel.Core
    }
    AgentWorkspaceFilesProxyModel {
        id: optionalFiles
        sourceModel: root.editor.files
        group: AgentWorkspaceFilesProxyModel.Optional
    }

    component CaptionLabel: RowLayout {
        id: caption
        property string symbol
        property string text
        property int elide: Text.ElideNone
        spacing: Units.spacingXS
        SymbolIcon {
            Layout.preferredWidth: Units.iconXS
            Layout.preferredHeight: Units.iconXS
            name: caption.symbol
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            Layout.fillWidth: true
            text: caption.text
            textFormat: Text.PlainText
            elide: caption.elide
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
