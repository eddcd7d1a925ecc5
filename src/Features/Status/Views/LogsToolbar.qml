import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The logs page's search box, Auto switch and buttons.
ColumnLayout {
    id: root

    required property bool isLoading
    property alias searchText: search.text
    property alias isAutoRefresh: autoSwitch.checked

    signal refresh()
    signal exportLogs()
    signal openFile()

    spacing: Units.spacingM

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingM
        UnifiedSearchField {
            id: search
            objectName: "logsSearchField"
            Layout.fillWidth: true
            placeholder: I18n.t("dashboard.logs.searchPlaceholder")
            clearHelp: I18n.t("common.action.clear", "Clear")
        }
        Switch {
            id: autoSwitch
            objectName: "logsAutoSwitch"
            checked: true
            text: I18n.t("dashboard.logs.auto")
            contentItem: Text {
                leftPadding: autoSwitch.indicator.width + autoSwitch.spacing
                text: autoSwitch.text
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        SettingsButton {
            objectName: "logsRefreshButton"
            iconName: "arrow.clockwise"
            text: I18n.t("catalog.action.refresh")
            enabled: !root.isLoading
            onClicked: root.refresh()
        }
        SettingsButton {
            objectName: "logsExportButton"
            iconName: "square.and.arrow.up"
            text: I18n.t("dashboard.logs.export")
            onClicked: root.exportLogs()
        }
        SettingsButton {
            objectName: "logsOpenFileButton"
            iconName: "doc.text"
            text: I18n.t("dashboard.logs.openFile")
            onClicked: root.openFile()
        }
        Item { Layout.fillWidth: true }
        SettingsInlineRefreshStatus {
            isRefreshing: root.isLoading
        }
        Text {
            text: qsTr("gateway.log")
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
