pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Dashboard
import Zorvath.Features.Settings
import Zorvath.Localization

// The settings mode of the main window: the page sidebar with a way back to
// the app and a search over the page titles, beside the page area. The host
// owns the selected page: a picked row is announced, not stored here.
Rectangle {
    id: root

    required property int selectedSection
    required property AgentSettingsEditor agentSettings
    required property DashboardPages pages
    property AuthManager authManager: null

    signal sectionPicked(int section)
    signal backToApp()

    objectName: "settingsShellView"
    color: AppAppearance.windowBackgroundColor

    // The settings replace the app, whose focus goes with it: the row of the
    // page shown takes it, on the next turn, once the rows are made.
    function focusSelectedRow() {
        for (let index = 0; index < pageList.children.length; ++index) {
            const row = pageList.children[index]
            if (row.objectName === "settingsRow_" + root.selectedSection) {
                row.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
        backButton.forceActiveFocus(Qt.TabFocusReason)
    }
    Timer {
        interval: 0
        running: true
        onTriggered: root.focusSelectedRow()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: sidebar
            objectName: "settingsSectionSidebar"
            Layout.preferredWidth: 250
            Layout.fillHeight: true
            color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.42)

            ColumnLayout {
                anchors.fill: parent
                spacing: 14

                AbstractButton {
                    id: backButton
                    objectName: "settingsBackButton"
                    Layout.fillWidth: true
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 20
                    bottomPadding: Units.spacingXS
                    hoverEnabled: true
                    onClicked: root.backToApp()
                    focusPolicy: Qt.TabFocus
                    Accessible.name: I18n.t("settings.shell.backToApp")
                    Accessible.onPressAction: root.backToApp()
                    Keys.onReturnPressed: root.backToApp()
                    Keys.onEnterPressed: root.backToApp()
                    FocusRing { shown: backButton.visualFocus }
                    contentItem: RowLayout {
                        spacing: Units.spacingS
                        SymbolIcon {
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: Units.iconS
                            name: "arrow.left"
                            color: backButton.hovered ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                        }
                        Text {
                            Layout.fillWidth: true
                            text: I18n.t("settings.shell.backToApp")
                            font.pixelSize: Units.fontBodyLarge
                            font.weight: Font.Medium
                            color: backButton.hovered ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                            elide: Text.ElideRight
                        }
                    }
                    background: null
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: Units.spacingM
                    Layout.rightMargin: Units.spacingM
                    implicitHeight: searchRow.implicitHeight + 2 * Units.spacingS
                    radius: 10
                    color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.72)
                    border.width: 1
                    border.color: Qt.alpha(AppAppearance.primaryColor, 0.08)

                    RowLayout {
                        id: searchRow
                        anchors.fill: parent
                        anchors.leftMargin: Units.spacingM
                        anchors.rightMargin: Units.spacingM
                        spacing: Units.spacingS
                        SymbolIcon {
                            Layout.preferredWidth: Units.iconS
                            Layout.preferredHeight: Units.iconS
                            name: "magnifyingglass"
                            color: AppAppearance.secondaryLabelColor
                        }
                        TextField {
                            id: searchField
                            objectName: "settingsSearchField"
                            Layout.fillWidth: true
                            placeholderText: I18n.t("settings.shell.searchPlaceholder")
                            placeholderTextColor: AppAppearance.tertiaryLabelColor
                            color: AppAppearance.labelColor
                            font.pixelSize: Units.fontBody
                            background: null
                            padding: 0
                            Accessible.name: searchField.placeholderText
                            Accessible.searchEdit: true
                        }
                    }
                }

                SmoothScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Column {
                        id: pageList
                        objectName: "settingsPageList"
                        x: Units.spacingS
                        width: sidebar.width - 2 * Units.spacingS
                        bottomPadding: 18

                        Repeater {
                            model: SettingsSectionListProxyModel {
                                sourceList: SettingsSectionListModel {}
                                searchText: searchField.text
                            }
                            delegate: DelegateChooser {
                                role: "kind"
                                DelegateChoice {
                                    roleValue: SettingsSectionListModel.Header
                                    delegate: Text {
                                        required property int index
                                        required property string title
                                        width: pageList.width
                                        topPadding: index > 0 ? 16 : 0
                                        bottomPadding: 5
                                        leftPadding: 14
                                        rightPadding: 14
                                        text: title
                                        font.pixelSize: Units.fontCaption
                                        font.weight: Font.DemiBold
                                        color: AppAppearance.secondaryLabelColor
                                        elide: Text.ElideRight
                                    }
                                }
                                DelegateChoice {
                                    roleValue: SettingsSectionListModel.Page
                                    delegate: Item {
                                        id: pageRow
                                        required property int section
                                        required property string title
                                        required property string systemImage
                                        readonly property bool isSelected: section === root.selectedSection
                                        objectName: "settingsRow_" + section
                                        width: pageList.width
                                        implicitHeight: rowButton.implicitHeight + 5

                                        AbstractButton {
                                            id: rowButton
                                            width: parent.width
                                            leftPadding: 10
                                            rightPadding: 10
                                            topPadding: 7
                                            bottomPadding: 7
                                            onClicked: root.sectionPicked(pageRow.section)
                                            focusPolicy: Qt.TabFocus
                                            Accessible.role: Accessible.ListItem
                                            Accessible.name: pageRow.title
                                            Accessible.selectable: true
                                            Accessible.selected: pageRow.isSelected
                                            Accessible.onPressAction: root.sectionPicked(pageRow.section)
                                            Keys.onReturnPressed: root.sectionPicked(pageRow.section)
                                            Keys.onEnterPressed: root.sectionPicked(pageRow.section)
                                            Keys.onDownPressed: rowButton.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                                            Keys.onUpPressed: rowButton.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                                            FocusRing { inside: true; shown: rowButton.visualFocus; radius: Units.radiusM }
                                            contentItem: RowLayout {
                                                spacing: 9
                                                SymbolIcon {
                                                    Layout.preferredWidth: 16
                                                    Layout.preferredHeight: Units.iconS
                                                    name: pageRow.systemImage
                                                    color: AppAppearance.labelColor
                                                }
                                                Text {
                                                    Layout.fillWidth: true
                                                    text: pageRow.title
                                                    font.pixelSize: Units.fontBody
                                                    font.weight: Font.Medium
                                                    color: AppAppearance.labelColor
                                                    elide: Text.ElideRight
                                                }
                                            }
                                            background: Rectangle {
                                                radius: Units.radiusM
                                                color: pageRow.isSelected ? Qt.alpha(AppAppearance.primaryColor, 0.10) : "transparent"
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: AppAppearance.separatorColor
        }

        ConfigTabView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            selectedSection: root.selectedSection
            agentSettings: root.agentSettings
            pages: root.pages
            authManager: root.authManager
        }
    }
}
