import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Status

// The status page: the gateway service and its controls, the cards about what
// the core does while it runs, and the machine. Showing the page loads the
// cards when the service runs.
Rectangle {
    id: root

    required property StatusPageViewModel page

    objectName: "statusTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.page.pageShown()

    SmoothScrollView {
        id: scroll
        anchors.fill: parent

        ColumnLayout {
            width: scroll.width - 2 * Units.spacingXL
            x: Units.spacingXL
            y: Units.spacingXL
            spacing: Units.spacingL

            ServiceStatusCard {
                Layout.fillWidth: true
                page: root.page
            }
            ControlButtonsSection {
                Layout.fillWidth: true
                page: root.page
            }
            GridLayout {
                Layout.fillWidth: true
                visible: root.page.isRunning
                columns: 2
                columnSpacing: Units.spacingL
                rowSpacing: Units.spacingL

                AgentSessionsCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    page: root.page
                }
                CronHealthCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    jobs: root.page.cronJobs.jobList
                    jobCount: root.page.cronJobs.jobCount
                    enabledCount: root.page.cronJobs.enabledCount
                    nextJobText: root.page.cronJobs.nextJobText
                    isLoading: root.page.cronJobs.isLoadingCronJobs
                }
                ChannelStatusCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    channels: root.page.channels.channelList
                    channelCount: root.page.channels.channelCount
                    isLoading: root.page.channels.isLoadingChannels
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    active: root.page.isRunning
                    sourceComponent: tokenCard
                }
            }
            SystemInfoSection {
                Layout.fillWidth: true
                environment: root.page.environment
            }
            Item {
                implicitHeight: Units.spacingXL
            }
        }
    }

    // qmllint disable unqualified
    // The token card refreshes the budgets each time it comes on screen.
    Component {
        id: tokenCard
        TokenUsageCard {
            page: root.page
        }
    }
    // qmllint enable unqualified
}
