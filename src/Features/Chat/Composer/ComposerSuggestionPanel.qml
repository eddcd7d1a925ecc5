pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The slash-command, skills or agent-mention panel over the composer; the
// keys move its highlighted row, a click picks a row.
Rectangle {
    id: root

    required property ChatComposerViewModel composer
    readonly property int maxListHeight: 184

    visible: composer.activePanel !== ChatComposerViewModel.None
    height: Math.min(list.contentHeight, maxListHeight) + Units.spacingXS * 3
    color: AppAppearance.windowBackgroundColor
    radius: Units.radiusL
    border.color: AppAppearance.separatorColor
    border.width: 1

    component SuggestionRow: Rectangle {
        id: row
        required property int index
        required property string title
        required property string detail
        property bool highlighted: index === root.composer.selectedIndex

        width: ListView.view ? ListView.view.width : 0
        height: Units.controlHeightM + Units.spacingXS
        radius: Units.radiusS + Units.spacingXXS
        color: highlighted ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.18 : 0.08) : "transparent"
        TapHandler { onTapped: root.composer.pickRow(row.index) }
        // The composer's arrows and Tab move and pick; a screen reader reads the rows.
        Accessible.role: Accessible.ListItem
        Accessible.name: row.title
        Accessible.description: row.detail
        Accessible.selectable: true
        Accessible.selected: row.highlighted
        Accessible.onPressAction: root.composer.pickRow(row.index)
    }

    ListView {
        id: list
        objectName: "suggestionList"
        anchors.fill: parent
        anchors.margins: Units.spacingXS + Units.spacingXXS
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.composer.suggestions
        currentIndex: root.composer.selectedIndex
        highlightFollowsCurrentItem: false
        onCurrentIndexChanged: if (currentIndex >= 0 && currentIndex < count) positionViewAtIndex(currentIndex, ListView.Center)
        ScrollBar.vertical: ScrollBar {}

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: ComposerRowKind.Slash
                SuggestionRow {
                    id: slashRow
                    Label {
                        anchors.left: parent.left
                        anchors.leftMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        text: slashRow.title
                        font.pixelSize: Units.fontBody
                        font.weight: Font.Medium
                        font.family: "monospace"
                        color: AppAppearance.labelColor
                    }
                    Label {
                        anchors.right: parent.right
                        anchors.rightMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        text: slashRow.detail
                        font.pixelSize: Units.fontSmall
                        color: AppAppearance.secondaryLabelColor
                    }
                }
            }
            DelegateChoice {
                roleValue: ComposerRowKind.Skill
                SuggestionRow {
                    id: skillRow
                    required property string badge
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Units.spacingS
                        Rectangle {
                            width: Units.spacingS
                            height: Units.spacingS
                            radius: width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: AppAppearance.successColor
                        }
                        Label {
                            text: skillRow.title
                            font.pixelSize: Units.fontBody
                            font.weight: Font.Medium
                            font.family: "monospace"
                            color: AppAppearance.labelColor
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Units.spacingS
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, skillRow.width / 2)
                            text: skillRow.detail
                            elide: Text.ElideRight
                            font.pixelSize: Units.fontCaption
                            color: AppAppearance.secondaryLabelColor
                        }
                        Rectangle {
                            visible: skillRow.badge.length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: badgeText.implicitWidth + Units.spacingS + Units.spacingXXS
                            height: badgeText.implicitHeight + Units.spacingXS
                            radius: Units.radiusS
                            color: skillRow.highlighted ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.12 : 0.08)
                                                        : Qt.alpha(AppAppearance.primaryColor, 0.08)
                            Label {
                                id: badgeText
                                anchors.centerIn: parent
                                text: skillRow.badge
                                font.pixelSize: Units.iconXS
                                color: AppAppearance.secondaryLabelColor
                            }
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: ComposerRowKind.Agent
                SuggestionRow {
                    id: agentRow
                    required property bool isSelected
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Units.spacingS
                        AgentAvatarImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            isExpanded: false
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: agentRow.title
                            font.pixelSize: Units.fontBody
                            font.weight: Font.Medium
                            color: AppAppearance.labelColor
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: agentRow.detail
                            font.pixelSize: Units.fontCaption
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    SymbolIcon {
                        visible: agentRow.isSelected
                        anchors.right: parent.right
                        anchors.rightMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.fontCaption
                        height: Units.fontCaption
                        name: "checkmark"
                        color: agentRow.highlighted ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                    }
                }
            }
            DelegateChoice {
                roleValue: ComposerRowKind.NoMatch
                SuggestionRow {
                    id: emptyRow
                    highlighted: false
                    Label {
                        anchors.left: parent.left
                        anchors.leftMargin: Units.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        text: emptyRow.title
                        font.pixelSize: Units.fontBody
                        color: AppAppearance.secondaryLabelColor
                    }
                }
            }
        }
    }
}
