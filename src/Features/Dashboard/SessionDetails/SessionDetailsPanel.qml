import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// A side panel over the dashboard: collapsed, a narrow rail with the current
// agent and three figures; expanded, the agent and chat details or the chat's
// recent activity. It fits the trailing side of the window content.
Rectangle {
    id: root

    // The window's composition makes and keeps it.
    required property SessionDetailsPanelModel panel

    readonly property real expandedWidth: 300
    readonly property real railWidth: 52

    implicitWidth: root.panel.expanded ? root.expandedWidth : root.railWidth
    color: AppAppearance.windowBackgroundColor
    clip: false

    // Each time the panel shows, it loads the model data still missing.
    onVisibleChanged: {
        if (visible)
            root.panel.loadMissingData()
    }
    Component.onCompleted: {
        if (visible)
            root.panel.loadMissingData()
    }

    Behavior on implicitWidth {
        enabled: handleAnimation.running
        NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad }
    }
    Timer {
        id: handleAnimation
        interval: Units.durationNormal
    }

    component RailTabButton: AbstractButton {
        id: railTab
        required property SessionDetailsPanelModel panel
        required property int tab
        required property string label
        readonly property bool current: railTab.panel.tab === railTab.tab
        Layout.alignment: Qt.AlignHCenter
        contentItem: Text {
            text: railTab.label
            font.pixelSize: Units.fontSmall
            font.weight: railTab.current ? Font.DemiBold : Font.Normal
            color: railTab.current ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
            horizontalAlignment: Text.AlignHCenter
        }
        background: null
        Accessible.name: railTab.label
        onClicked: {
            railTab.panel.tab = railTab.tab
            railTab.panel.expanded = true
        }
    }

    component HeaderTabButton: AbstractButton {
        id: headerTab
        required property SessionDetailsPanelModel panel
        required property int tab
        required property string label
        readonly property bool current: headerTab.panel.tab === headerTab.tab
        Layout.fillWidth: true
        contentItem: ColumnLayout {
            spacing: Units.spacingXS
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: headerTab.label
                font.pixelSize: Units.fontBody
                font.weight: headerTab.current ? Font.DemiBold : Font.Normal
                color: headerTab.current ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Units.spacingXXS
                color: headerTab.current ? AppAppearance.accentColor : "transparent"
            }
        }
        background: Item {}
        Accessible.name: headerTab.label
        onClicked: headerTab.panel.tab = headerTab.tab
    }

    component StatBlock: ColumnLayout {
        id: stat
        required property string label
        required property string value
        Layout.alignment: Qt.AlignHCenter
        spacing: 1
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: stat.label
            font.pixelSize: Units.iconXS
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: stat.value
            font.family: "monospace"
            font.pixelSize: Units.fontCaption
            font.weight: Font.Medium
            color: AppAppearance.labelColor
            maximumLineCount: 1
        }
    }

    // An installed skill: ready or missing, its name; a click opens the skills page.
    component SkillRow: AbstractButton {
        id: skillRow
        required property SessionDetailsPanelModel panel
        required property string name
        required property bool isReady
        required property string help
        Layout.fillWidth: true
        leftPadding: 10
        rightPadding: 10
        topPadding: 6
        bottomPadding: 6
        onClicked: skillRow.panel.showSkillsPage()
        contentItem: RowLayout {
            spacing: Units.spacingS
            Rectangle {
                Layout.preferredWidth: 7
                Layout.preferredHeight: 7
                radius: 3.5
                color: skillRow.isReady ? AppAppearance.successColor : Qt.alpha(AppAppearance.secondaryLabelColor, 0.4)
            }
            Text {
                Layout.fillWidth: true
                text: skillRow.name
                font.pixelSize: Units.fontSmall
                color: AppAppearance.labelColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SymbolIcon {
                Layout.preferredWidth: 9
                Layout.preferredHeight: 9
                name: "chevron.right"
                color: AppAppearance.secondaryLabelColor
            }
        }
        background: Rectangle {
            radius: 6
            color: AppAppearance.controlBackgroundColor
        }
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: skillRow.help
        }
    }

    component SectionTitle: Text {
        Layout.topMargin: Units.spacingXS
        font.pixelSize: Units.fontBody
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }

    component InfoRow: RowLayout {
        id: info
        required property string label
        required property string value
        Layout.fillWidth: true
        Text {
            text: info.label
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: info.value
            font.family: "monospace"
            font.pixelSize: Units.fontSmall
            color: AppAppearance.labelColor
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }

    component ClearRailButton: AbstractButton {
        id: clearRail
        required property SessionDetailsPanelModel panel
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: Units.spacingXXL
        implicitHeight: Units.spacingXXL
        objectName: "sessionDetailsClearRail"
        Accessible.name: I18n.t("dashboard.tooltip.clearConversation")
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: Units.iconS
                height: Units.iconS
                name: "trash"
                color: AppAppearance.dangerColor
            }
        }
        background: Rectangle {
            radius: Units.radiusS + Units.spacingXXS
            color: "transparent"
            border.width: 1
            border.color: Qt.alpha(AppAppearance.dangerColor, 0.45)
        }
        onClicked: clearRail.panel.clearConversation()
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: I18n.t("dashboard.tooltip.clearConversation")
        }
    }

    // The rail.
    ColumnLayout {
        objectName: "sessionDetailsRail"
        anchors.fill: parent
        visible: !root.panel.expanded
        spacing: Units.spacingM + Units.spacingXXS

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Units.spacingL
            spacing: Units.spacingS
            RailTabButton { panel: root.panel; tab: SessionDetailsPanelModel.Details; label: qsTr("详情") }
            RailTabButton { panel: root.panel; tab: SessionDetailsPanelModel.Logs; label: qsTr("记录") }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingM
            Layout.rightMargin: Units.spacingM
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.railWidth - Units.spacingXS
            spacing: Units.spacingXS
            visible: root.panel.hasCurrentAgent
            AgentAvatarImage {
                Layout.alignment: Qt.AlignHCenter
                size: Units.controlHeightS
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: root.railWidth - Units.spacingXS
                text: root.panel.agentName
                font.pixelSize: Units.iconXS + 1
                color: AppAppearance.secondaryLabelColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.iconXS
            StatBlock { objectName: "sessionDetailsSkillsFigure"; label: qsTr("工具"); value: root.panel.skillsFigure }
            StatBlock { label: qsTr("消息"); value: String(root.panel.messageCount) }
            StatBlock { label: qsTr("时长"); value: root.panel.uptimeCompact }
        }
        Item { Layout.fillHeight: true }
        ClearRailButton {
            panel: root.panel
            Layout.bottomMargin: Units.spacingL
        }
    }

    // The expanded panel.
    ColumnLayout {
        objectName: "sessionDetailsExpanded"
        anchors.fill: parent
        visible: root.panel.expanded
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Units.spacingM
            spacing: 0
            HeaderTabButton { panel: root.panel; tab: SessionDetailsPanelModel.Details; label: qsTr("Session Details") }
            HeaderTabButton { panel: root.panel; tab: SessionDetailsPanelModel.Logs; label: qsTr("Activity") }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            ColumnLayout {
                width: scroll.availableWidth
                spacing: Units.spacingL

                Loader {
                    Layout.fillWidth: true
                    Layout.margins: Units.spacingL
                    sourceComponent: root.panel.tab === SessionDetailsPanelModel.Logs ? activityContent : detailsContent
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        AbstractButton {
            objectName: "sessionDetailsClear"
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            Accessible.name: I18n.t("dashboard.chat.clearConversation")
            topPadding: Units.spacingS + 1
            bottomPadding: Units.spacingS + 1
            contentItem: RowLayout {
                spacing: Units.spacingXS + Units.spacingXXS
                Item { Layout.fillWidth: true }
                SymbolIcon {
                    Layout.preferredWidth: Units.iconS
                    Layout.preferredHeight: Units.iconS
                    name: "trash"
                    color: AppAppearance.dangerColor
                }
                Text {
                    text: I18n.t("dashboard.chat.clearConversation")
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.dangerColor
                }
                Item { Layout.fillWidth: true }
            }
            background: Rectangle {
                radius: Units.radiusM
                color: "transparent"
                border.width: 1
                border.color: Qt.alpha(AppAppearance.dangerColor, 0.55)
            }
            onClicked: root.panel.clearConversation()
        }
    }

    // The contents read the panel's model; the linter of Qt 6.4 flags a
    // component reading an id of its file.
    // qmllint disable unqualified
    Component {
        id: detailsContent
        ColumnLayout {
            spacing: Units.spacingL

            SectionTitle { text: qsTr("Current Agent") }
            RowLayout {
                objectName: "sessionDetailsAgentCard"
                Layout.fillWidth: true
                spacing: Units.iconXS
                AgentAvatarImage { size: Units.iconXXL }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingXXS
                    RowLayout {
                        spacing: Units.spacingXS + Units.spacingXXS
                        Text {
                            text: root.panel.agentName
                            font.pixelSize: Units.fontBodyLarge
                            font.weight: Font.DemiBold
                            color: AppAppearance.labelColor
                        }
                        AbstractButton {
                            implicitWidth: Units.iconS
                            implicitHeight: Units.iconS
                            Accessible.name: I18n.t("dashboard.tooltip.editAgent")
                            contentItem: SymbolIcon {
                                name: "pencil"
                                color: AppAppearance.secondaryLabelColor
                            }
                            background: null
                            onClicked: root.panel.editAgent()
                            UnifiedTooltipAnchor {
                                anchors.fill: parent
                                title: I18n.t("dashboard.tooltip.editAgent")
                            }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.panel.agentDescription
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.secondaryLabelColor
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                AbstractButton {
                    id: switcher
                    objectName: "sessionDetailsAgentSwitcher"
                    Accessible.name: root.panel.agentName
                    leftPadding: Units.iconXS
                    rightPadding: Units.iconXS
                    topPadding: Units.spacingXS + 1
                    bottomPadding: Units.spacingXS + 1
                    contentItem: RowLayout {
                        spacing: Units.spacingXS
                        Text {
                            text: root.panel.agentName
                            font.pixelSize: Units.fontSmall
                            color: AppAppearance.labelColor
                            maximumLineCount: 1
                        }
                        SymbolIcon {
                            Layout.preferredWidth: Units.iconXS - 1
                            Layout.preferredHeight: Units.iconXS - 1
                            name: "chevron.down"
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    background: Rectangle {
                        radius: Units.radiusS + Units.spacingXXS
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.alpha(AppAppearance.tertiaryLabelColor, 0.3)
                    }
                    onClicked: agentMenu.open()

                    Menu {
                        id: agentMenu
                        y: switcher.height
                        Instantiator {
                            model: root.panel.agents
                            delegate: MenuItem {
                                required property string agentId
                                required property string name
                                text: name
                                icon.source: agentId === root.panel.selectedAgentId ? "qrc:/Symbols/checkmark.svg" : ""
                                onTriggered: root.panel.selectAgent(agentId)
                            }
                            onObjectAdded: (index, object) => agentMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => agentMenu.removeItem(object)
                        }
                    }
                }
            }

            SectionTitle { text: qsTr("Model") }
            ModelPickerRow {
                objectName: "sessionDetailsModelPicker"
                Layout.fillWidth: true
                options: root.panel.modelOptions
                currentRawModel: root.panel.currentAgentModel
                onPicked: model => root.panel.pickAgentModel(model)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Units.spacingXS
                    Text {
                        text: I18n.t("dashboard.skills.title")
                        font.pixelSize: Units.fontBody
                        font.weight: Font.DemiBold
                        color: AppAppearance.labelColor
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        objectName: "sessionDetailsSkillsCount"
                        text: root.panel.skillsCountText
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.secondaryLabelColor
                    }
                }
                Text {
                    objectName: "sessionDetailsSkillsEmpty"
                    visible: root.panel.skillsEmpty
                    text: I18n.t("dashboard.skills.empty")
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
                Repeater {
                    id: skillRows
                    objectName: "sessionDetailsSkills"
                    model: root.panel.skills
                    delegate: SkillRow {
                        panel: root.panel
                    }
                }
                AbstractButton {
                    objectName: "sessionDetailsViewAllSkills"
                    Layout.fillWidth: true
                    visible: root.panel.viewAllSkillsText !== ""
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    onClicked: root.panel.showSkillsPage()
                    contentItem: RowLayout {
                        spacing: Units.spacingXS
                        Text {
                            text: root.panel.viewAllSkillsText
                            font.pixelSize: Units.fontCaption
                            color: AppAppearance.accentColor
                        }
                        SymbolIcon {
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            name: "arrow.right"
                            color: AppAppearance.accentColor
                        }
                        Item { Layout.fillWidth: true }
                    }
                    background: Item {}
                }
            }

            SectionTitle { text: qsTr("Session Info") }
            ColumnLayout {
                objectName: "sessionDetailsInfo"
                Layout.fillWidth: true
                spacing: Units.spacingXS + Units.spacingXXS
                InfoRow { label: qsTr("Created"); value: root.panel.createdText }
                InfoRow { label: qsTr("Messages"); value: String(root.panel.messageCount) }
                InfoRow { label: qsTr("Session ID"); value: root.panel.sessionShortId }
                InfoRow { label: qsTr("Uptime"); value: root.panel.uptimeText }
            }
        }
    }

    Component {
        id: activityContent
        ColumnLayout {
            spacing: 0

            Repeater {
                model: root.panel.activity
                delegate: RowLayout {
                    id: activityRow
                    required property int status
                    required property bool isUser
                    required property string subtitle
                    Layout.fillWidth: true
                    Layout.topMargin: Units.spacingXS
                    Layout.bottomMargin: Units.spacingXS
                    spacing: Units.spacingS

                    SymbolIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: Units.iconS
                        Layout.preferredHeight: Units.fontCaption
                        name: ["ellipsis.circle", "tray.fill", "checkmark.circle.fill", "clock.fill",
                               "xmark.circle.fill"][activityRow.status]
                        color: [AppAppearance.secondaryLabelColor, AppAppearance.infoColor,
                                AppAppearance.successColor, AppAppearance.warningColor,
                                AppAppearance.dangerColor][activityRow.status]
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Units.spacingXXS
                        RowLayout {
                            spacing: Units.spacingXS
                            AgentAvatarImage {
                                visible: !activityRow.isUser
                                size: Units.fontSmall
                            }
                            Text {
                                text: activityRow.isUser ? qsTr("User") : qsTr("Assistant")
                                font.pixelSize: Units.fontSmall
                                font.weight: Font.Medium
                                color: AppAppearance.labelColor
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: activityRow.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Units.iconXS + 1
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "sessionDetailsActivityEmpty"
                Layout.fillWidth: true
                Layout.topMargin: Units.spacingXL + Units.spacingL
                visible: root.panel.activity.count === 0
                spacing: Units.spacingS
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Units.iconXL
                    Layout.preferredHeight: Units.iconXL
                    name: "clock.arrow.circlepath"
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: I18n.t("dashboard.activity.empty")
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }
    // qmllint enable unqualified

    // The divider and the collapse handle on the leading edge.
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: AppAppearance.separatorColor
    }
    AbstractButton {
        id: handle
        objectName: "sessionDetailsHandle"
        x: -width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: Units.iconS
        height: Units.controlHeightL
        Accessible.name: root.panel.expanded ? I18n.t("dashboard.tooltip.collapseSessionDetails")
                                             : I18n.t("dashboard.tooltip.expandSessionDetails")
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: Units.iconXS
                height: Units.iconXS
                name: root.panel.expanded ? "chevron.right" : "chevron.left"
                color: AppAppearance.secondaryLabelColor
            }
        }
        background: Rectangle {
            radius: Units.radiusS
            color: AppAppearance.controlBackgroundColor
            border.width: 0.5
            border.color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.22)
        }
        onClicked: {
            handleAnimation.restart()
            root.panel.expanded = !root.panel.expanded
        }
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: handle.Accessible.name
        }
    }
}
