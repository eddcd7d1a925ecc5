import QtQuick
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
            onExportLogs: exportDialog.open(Qt.resolvedUrl("LogsExportDialog.qml"), { page: root.page })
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

    // Made from its file at each export, so the page loads no dialog module before then.
    FileDialogOpener {
        id: exportDialog
        objectName: "logsExportDialog"
    }
}
