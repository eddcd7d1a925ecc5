import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The scheduled jobs at a glance: how many, how many enabled, which runs
// next and one line per job. It draws what it is given and loads nothing.
StatusCard {
    id: root

    // Rows with the roles name (string), schedule (string) and isEnabled (bool).
    required property QtObject jobs
    required property int jobCount
    required property int enabledCount
    // The next run and the job's name, or empty when no enabled job has a next run.
    required property string nextJobText
    required property bool isLoading

    objectName: "cronHealthCard"
    title: I18n.t("dashboard.status.cronHealth")
    systemImage: "clock.badge"
    isRefreshing: root.isLoading

    StatusEmptyText {
        visible: root.jobCount === 0
        text: I18n.t("dashboard.cron.empty.title")
    }

    RowLayout {
        visible: root.jobCount > 0
        spacing: Units.spacingM
        Text {
            text: I18n.format("dashboard.status.total", undefined, [root.jobCount])
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            text: I18n.format("dashboard.status.active", undefined, [root.enabledCount])
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }

    Text {
        Layout.fillWidth: true
        visible: root.jobCount > 0 && root.nextJobText.length > 0
        text: I18n.format("dashboard.status.next", undefined, [root.nextJobText])
        elide: Text.ElideRight
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.jobCount > 0
        spacing: 6
        Repeater {
            model: root.jobs
            delegate: RowLayout {
                id: job
                required property string name
                required property string schedule
                required property bool isEnabled
                Layout.fillWidth: true
                spacing: Units.spacingS
                StatusDot {
                    color: job.isEnabled ? AppAppearance.successColor : AppAppearance.tertiaryLabelColor
                }
                Text {
                    Layout.fillWidth: true
                    text: job.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: "monospace"
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                }
                Text {
                    text: job.isEnabled ? job.schedule : I18n.t("dashboard.status.disabledParen")
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }
}
