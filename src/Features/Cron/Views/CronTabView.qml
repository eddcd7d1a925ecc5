pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Cron
import Zorvath.Localization

// The scheduled-jobs page: each showing reloads the core's jobs; the page
// shows the checking, failed, empty or list state and the add-job sheet.
Rectangle {
    id: root

    required property CronPageViewModel page

    readonly property CronJobsViewModel jobs: root.page.jobs
    readonly property bool busy: root.page.isPerformingAction

    objectName: "cronTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.page.startLoadCronJobs()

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
                title: I18n.t("dashboard.cron.title")
                detailObjectName: "jobCount"
                detail: root.jobs.jobCount > 0 ? "(" + root.jobs.jobCount + ")" : ""
                SettingsButton {
                    objectName: "addJobButton"
                    prominent: true
                    iconName: "plus"
                    text: I18n.t("dashboard.cron.add")
                    enabled: !root.busy
                    onClicked: root.page.presentAddCronJobSheet()
                }
                SettingsButton {
                    objectName: "refreshButton"
                    iconName: "arrow.clockwise"
                    text: I18n.t("catalog.action.refresh")
                    enabled: !root.jobs.isLoadingCronJobs && !root.busy
                    onClicked: root.page.startLoadCronJobs()
                }
                Text {
                    objectName: "refreshingText"
                    visible: root.jobs.isLoadingCronJobs && root.jobs.jobCount > 0
                    text: I18n.t("dashboard.cron.refreshing")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
            }

            CronStateView {
                objectName: "loadFailedState"
                Layout.fillWidth: true
                visible: root.jobs.pageState === CronJobsViewModel.LoadFailed
                systemImage: "exclamationmark.triangle"
                title: I18n.t("dashboard.cron.loadFailed.title")
                detail: root.jobs.cronJobsLoadError
                actionTitle: I18n.t("common.action.retry")
                onActionTriggered: root.page.startLoadCronJobs()
            }
            CronStateView {
                objectName: "emptyState"
                Layout.fillWidth: true
                visible: root.jobs.pageState === CronJobsViewModel.Empty
                systemImage: "clock.badge"
                title: I18n.t("dashboard.cron.empty.title")
                detail: I18n.t("dashboard.cron.empty.detail")
            }
            CronStateView {
                objectName: "checkingState"
                Layout.fillWidth: true
                visible: root.jobs.pageState === CronJobsViewModel.Checking
                systemImage: "clock.badge"
                title: I18n.t("dashboard.cron.checking.title")
                detail: I18n.t("dashboard.cron.checking.detail")
            }

            ColumnLayout {
                objectName: "jobList"
                Layout.fillWidth: true
                visible: root.jobs.pageState === CronJobsViewModel.Jobs
                spacing: Units.spacingM

                CronInlineWarning {
                    Layout.fillWidth: true
                    visible: root.jobs.cronJobsLoadError.length > 0
                    message: root.jobs.cronJobsLoadError
                    onRetryRequested: root.page.startLoadCronJobs()
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: rows.implicitHeight
                    radius: Units.radiusL
                    color: AppAppearance.controlBackgroundColor

                    Column {
                        id: rows
                        width: parent.width
                        Repeater {
                            model: root.jobs.jobList
                            delegate: Column {
                                id: entry
                                required property int index
                                required property string jobId
                                required property string name
                                required property string schedule
                                required property string timezone
                                required property string agentName
                                required property string sessionTargetText
                                required property string message
                                required property bool isEnabled
                                required property string nextRun
                                required property string lastRun
                                required property int statusColor
                                required property bool hasConversation
                                width: rows.width

                                CronJobRow {
                                    width: entry.width
                                    jobId: entry.jobId
                                    name: entry.name
                                    schedule: entry.schedule
                                    timezone: entry.timezone
                                    agentName: entry.agentName
                                    sessionTargetText: entry.sessionTargetText
                                    message: entry.message
                                    isEnabled: entry.isEnabled
                                    nextRun: entry.nextRun
                                    lastRun: entry.lastRun
                                    statusColor: entry.statusColor
                                    hasConversation: entry.hasConversation
                                    isPerformingAction: root.busy
                                    onOpenChatRequested: root.page.openCronConversation(entry.jobId)
                                    onToggleRequested: root.page.startToggleCronJob(entry.jobId)
                                    onRemoveRequested: root.page.startRemoveCronJob(entry.jobId)
                                }
                                Rectangle {
                                    objectName: "rowDivider"
                                    visible: entry.index < root.jobs.jobCount - 1
                                    width: entry.width
                                    height: 1
                                    color: AppAppearance.separatorColor
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AddCronJobSheet {
        draft: root.jobs.addJobDraft
        isPerformingAction: root.busy
        onAddRequested: root.page.startAddCronJobFromDraft()
    }
}
