import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Status

// The tail of the gateway log: filtered by the search text, reloaded every
// 3 seconds while Auto is on and the page shows, exported to a text file.
Rectangle {
    id: root

    required property LogsPageViewModel page

    readonly property int refreshIntervalSeconds: 3

    function followAutoRefresh() {
        if (toolbar.isAutoRefresh)
            root.page.startLogRefresh(root.refreshIntervalSeconds, root)
        else
            root.page.stopLogRefresh()
    }

    objectName: "logsTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.followAutoRefresh()

    GatewayLogListModel {
        id: allLines
        lines: root.page.gatewayLogs
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LogsToolbar {
            id: toolbar
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            isLoading: root.page.isLoadingLogs
            onIsAutoRefreshChanged: root.followAutoRefresh()
            onRefresh: root.page.refreshGatewayLogs()
            onExportLogs: {
                const name = root.page.gatewayLogsExportFileName()
                const folder = exportDialog.currentFolder.toString()
                exportDialog.selectedFile = folder.length > 0 ? folder + "/" + name : name
                exportDialog.open()
            }
            onOpenFile: root.page.openGatewayLogFile()
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }
        LogsDisplay {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Units.spacingL
            logs: GatewayLogListProxyModel {
                sourceModel: allLines
                searchText: toolbar.searchText
            }
            isEmpty: allLines.lines.length === 0
            isLoading: root.page.isLoadingLogs
        }
    }

    FileDialog {
        id: exportDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Text files (*.txt)")]
        onAccepted: root.page.exportGatewayLogs(exportDialog.selectedFile)
    }
}
