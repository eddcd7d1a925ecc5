pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Channels
import Zorvath.Features.Settings
import Zorvath.Localization

// The channels page: each showing reloads the core's channels; the rows stay
// while a reload runs, and an empty list shows loading, its error or the
// empty note. The add-channel sheet opens over it.
Rectangle {
    id: root

    required property ChannelsPageViewModel page

    readonly property ChannelListViewModel channels: root.page.channels
    readonly property bool busy: root.page.isPerformingAction
    readonly property bool hasRows: root.channels.channelCount > 0
    readonly property bool loading: root.channels.isLoadingChannels

    objectName: "channelsTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.page.startLoadChannels()

    SmoothScrollView {
        id: scroller
        anchors.fill: parent
        flickable.contentHeight: content.implicitHeight + 2 * Units.spacingXL

        ColumnLayout {
            id: content
            x: Units.spacingXL
            y: Units.spacingXL
            width: scroller.width - 2 * Units.spacingXL
            spacing: Units.spacingL

            PageHeader {
                Layout.fillWidth: true
                title: I18n.t("dashboard.channels.title")
                detailObjectName: "channelCount"
                detail: root.hasRows ? I18n.format("dashboard.count.configured", undefined, [root.channels.channelCount]) : ""
                SettingsButton {
                    objectName: "addChannelButton"
                    prominent: true
                    iconName: "plus"
                    text: I18n.t("dashboard.channels.add")
                    enabled: !root.busy
                    onClicked: root.page.addChannelDraft.startPresent()
                }
                SettingsButton {
                    objectName: "refreshButton"
                    iconName: "arrow.clockwise"
                    text: I18n.t("catalog.action.refresh")
                    enabled: !root.loading && !root.busy
                    onClicked: root.page.startLoadChannels()
                }
                SettingsInlineRefreshStatus {
                    objectName: "refreshingStatus"
                    isRefreshing: root.loading
                }
            }

            Rectangle {
                objectName: "channelList"
                Layout.fillWidth: true
                visible: root.hasRows
                implicitHeight: rows.implicitHeight
                radius: Units.radiusL
                color: AppAppearance.controlBackgroundColor

                Column {
                    id: rows
                    width: parent.width
                    Repeater {
                        model: root.channels.channelList
                        delegate: Column {
                            id: entry
                            required property int index
                            required property string channelId
                            required property string name
                            required property string account
                            required property bool configured
                            required property bool linked
                            required property string errorText
                            required property bool showsErrorTag
                            required property int statusColor
                            required property string iconName
                            width: rows.width

                            ChannelRow {
                                width: entry.width
                                name: entry.name
                                account: entry.account
                                configured: entry.configured
                                linked: entry.linked
                                errorText: entry.errorText
                                showsErrorTag: entry.showsErrorTag
                                statusColor: entry.statusColor
                                iconName: entry.iconName
                                isPerformingAction: root.busy
                                onRemoveRequested: root.page.startRemoveChannel(entry.channelId)
                            }
                            Rectangle {
                                objectName: "rowDivider"
                                visible: entry.index < root.channels.channelCount - 1
                                width: entry.width
                                height: 1
                                color: AppAppearance.separatorColor
                            }
                        }
                    }
                }
            }

            SettingsStaticLoadingPlaceholder {
                objectName: "loadingState"
                Layout.fillWidth: true
                visible: !root.hasRows && root.loading
                title: I18n.t("dashboard.channels.loading")
                systemImage: "bubble.left.and.bubble.right"
            }

            ChannelsStateView {
                objectName: "loadFailedState"
                Layout.fillWidth: true
                visible: !root.hasRows && !root.loading && root.channels.channelsLoadError.length > 0
                systemImage: "exclamationmark.triangle"
                symbolColor: AppAppearance.warningColor
                title: I18n.t("dashboard.channels.empty.title")
                detail: root.channels.channelsLoadError
                detailSelectable: true
                actionTitle: I18n.t("common.action.retry")
                onActionTriggered: root.page.startLoadChannels()
            }

            ChannelsStateView {
                objectName: "emptyState"
                Layout.fillWidth: true
                visible: !root.hasRows && !root.loading && root.channels.channelsLoadError.length === 0
                systemImage: "bubble.left.and.bubble.right"
                symbolColor: AppAppearance.secondaryLabelColor
                title: I18n.t("dashboard.channels.empty.title")
                detail: I18n.t("dashboard.channels.empty.detail")
            }
        }
    }

    AddChannelSheet {
        draft: root.page.addChannelDraft
        weixin: root.page.weixin
    }
}
