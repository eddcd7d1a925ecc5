pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Sessions
import Zorvath.Localization

// The modal card that finds any chat of any agent by its title. With no
// query it lists the latest chats; archived chats never show. A click on a
// result, or the command key with its number, opens it; a click beside the
// card closes it. The first twelve results are shown.
DashboardModalOverlay {
    id: overlay

    required property DashboardSidebarState sidebarState
    property bool isDark: AppAppearance.isDark
    property bool isOpen: false
    readonly property int resultLimit: 12
    // One digit per key: the first nine rows have a shortcut.
    readonly property int numberedResultCount: 9
    readonly property bool hasQuery: queryField.text.trim().length > 0

    signal chosen(string sessionId)

    isPresented: isOpen
    scrimOpacity: isDark ? 0.28 : 0.16
    onDismiss: isOpen = false

    function open() {
        queryField.text = ""
        isOpen = true
        focusLater.restart()
    }
    function focusResult(index: int, choosing: bool) {
        resultList.currentIndex = index
        const row = resultList.itemAtIndex(index)
        if (!row)
            return
        if (choosing)
            (row as AbstractButton).clicked()
        else
            row.forceActiveFocus(Qt.TabFocusReason)
    }
    function choose(sessionId) {
        chosen(sessionId)
        isOpen = false
        queryField.focus = false
    }

    // The field takes the keyboard once the card is on screen.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: queryField.forceActiveFocus()
    }

    Rectangle {
        objectName: "searchCard"
        width: Math.min(700, Math.max(320, overlay.width - 64))
        height: cardContent.implicitHeight
        radius: Units.spacingXL
        color: AppAppearance.cardBackgroundColor
        border.width: 1
        border.color: Qt.alpha(AppAppearance.primaryColor, overlay.isDark ? 0.10 : 0.06)

        ColumnLayout {
            id: cardContent
            width: parent.width
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: Units.spacingL
                Layout.rightMargin: Units.spacingL
                Layout.topMargin: 18
                spacing: Units.spacingS

                SymbolIcon {
                    Layout.preferredWidth: Units.fontHeadline
                    Layout.preferredHeight: Units.fontHeadline
                    name: "magnifyingglass"
                    color: AppAppearance.secondaryLabelColor
                }
                TextField {
                    id: queryField
                    objectName: "queryField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Search chats")
                    placeholderTextColor: AppAppearance.tertiaryLabelColor
                    font.pixelSize: Units.fontTitle2
                    color: AppAppearance.labelColor
                    background: Item {}
                    Accessible.name: placeholderText
                    Accessible.searchEdit: true
                    // Down goes to the results, Return opens the first.
                    Keys.onDownPressed: overlay.focusResult(0, false)
                    Keys.onReturnPressed: if (results.count > 0) overlay.focusResult(0, true)
                    Keys.onEnterPressed: if (results.count > 0) overlay.focusResult(0, true)
                }
                AbstractButton {
                    objectName: "clearButton"
                    visible: queryField.text.length > 0
                    implicitWidth: Units.iconL
                    implicitHeight: Units.iconL
                    Accessible.name: I18n.t("common.action.clear", "Clear")
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: Units.iconS
                            height: Units.iconS
                            name: "xmark.circle.fill"
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    onClicked: queryField.text = ""
                    UnifiedTooltipAnchor {
                        anchors.fill: parent
                        title: I18n.t("common.action.clear", "Clear")
                    }
                }
            }

            Text {
                objectName: "resultsHeading"
                Layout.leftMargin: Units.spacingL
                Layout.rightMargin: Units.spacingL
                text: overlay.hasQuery ? qsTr("Search results") : qsTr("Recent chats")
                font.pixelSize: Units.fontBodyLarge
                font.weight: Font.Medium
                color: AppAppearance.secondaryLabelColor
            }

            Text {
                objectName: "noMatches"
                visible: results.count === 0
                Layout.leftMargin: Units.spacingL
                Layout.rightMargin: Units.spacingL
                Layout.bottomMargin: 18
                text: qsTr("No matches")
                font.pixelSize: Units.fontBody
                color: AppAppearance.secondaryLabelColor
            }

            ListView {
                id: resultList
                objectName: "resultList"
                visible: results.count > 0
                Layout.fillWidth: true
                Layout.leftMargin: Units.spacingS + Units.spacingXXS
                Layout.rightMargin: Units.spacingS + Units.spacingXXS
                Layout.bottomMargin: Units.spacingM
                Layout.preferredHeight: Math.min(420, contentHeight)
                clip: true
                spacing: Units.spacingXXS
                boundsBehavior: Flickable.StopAtBounds
                // Rows for the first results only; the search runs while the card is open.
                model: RowLimitProxyModel {
                    limit: overlay.resultLimit
                    sourceModel: ChatSessionListProxyModel {
                        id: results
                        sourceModel: overlay.isOpen ? overlay.sidebarState.sessionList : null
                        filter: ChatSessionListFilter.Active
                        searchText: queryField.text
                    }
                }
                ScrollBar.vertical: ScrollBar {}

                delegate: AbstractButton {
                    id: result

                    required property int index
                    required property string sessionId
                    required property string agentId
                    required property string title

                    objectName: "result_" + index
                    width: ListView.view.width
                    hoverEnabled: true
                    padding: 9
                    leftPadding: Units.spacingM
                    rightPadding: Units.spacingM
                    onClicked: overlay.choose(sessionId)
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.ListItem
                    Accessible.name: result.title.length > 0 ? result.title : qsTr("New chat")
                    Accessible.description: overlay.sidebarState.agentName(result.agentId)
                    Accessible.onPressAction: overlay.choose(result.sessionId)
                    Keys.onReturnPressed: overlay.choose(result.sessionId)
                    Keys.onEnterPressed: overlay.choose(result.sessionId)
                    Keys.onDownPressed: overlay.focusResult(Math.min(result.index + 1, resultList.count - 1), false)
                    Keys.onUpPressed: result.index === 0 ? queryField.forceActiveFocus() : overlay.focusResult(result.index - 1, false)
                    FocusRing { inside: true; shown: result.visualFocus; radius: 10 }

                    // The badge names the key that really picks the row: the
                    // platform's command key with the row's digit.
                    Shortcut {
                        id: pick
                        sequence: "Ctrl+" + (result.index + 1)
                        enabled: overlay.isOpen && result.index < overlay.numberedResultCount
                        onActivated: overlay.choose(result.sessionId)
                    }

                    background: Rectangle {
                        radius: 10
                        color: Qt.alpha(AppAppearance.controlBackgroundColor, result.hovered ? 0.8 : 0.42)
                    }
                    contentItem: RowLayout {
                        spacing: Units.spacingM

                        Text {
                            Layout.fillWidth: true
                            text: result.title.length > 0 ? result.title : qsTr("New chat")
                            font.pixelSize: Units.fontHeadline
                            color: AppAppearance.labelColor
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            Layout.maximumWidth: result.width / 3
                            text: overlay.sidebarState.agentName(result.agentId)
                            font.pixelSize: Units.fontBody
                            color: AppAppearance.secondaryLabelColor
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Label {
                            objectName: "resultShortcutBadge"
                            visible: result.index < overlay.numberedResultCount
                            text: pick.nativeText
                            font.pixelSize: Units.fontSmall
                            font.weight: Font.Medium
                            color: AppAppearance.secondaryLabelColor
                            leftPadding: 7
                            rightPadding: 7
                            topPadding: 3
                            bottomPadding: 3
                            background: Rectangle {
                                radius: height / 2
                                color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.75)
                            }
                        }
                    }
                }
            }
        }
    }
}
