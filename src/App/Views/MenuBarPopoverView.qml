import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The tray popup's content: the service state, its uptime, start and stop,
// the core's web dashboard, the main window and the versions. It reads the
// state once, when it is built.
Item {
    id: root

    property var delegate: null
    readonly property bool hasService: delegate !== null && delegate.orvaneService !== null
    readonly property bool running: delegate !== null && delegate.isRunning()
    readonly property string statusText: delegate ? delegate.statusText() : I18n.t("dashboard.status.service.unknown")
    readonly property string dotColor: delegate ? delegate.statusDotColor() : "gray"
    readonly property string uptimeText: delegate ? delegate.uptimeText() : ""
    readonly property string helperVersionText: delegate ? delegate.helperVersionText() : ""
    readonly property string serviceVersionText: delegate ? delegate.serviceVersionText() : ""

    signal close()
    signal openDashboard()

    implicitWidth: 250
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        RowLayout {
            Label { text: qsTr("Orvane"); font.pixelSize: 15; font.weight: Font.DemiBold; color: AppAppearance.labelColor }
            Item { Layout.fillWidth: true }
            AbstractButton {
                implicitWidth: 16; implicitHeight: 16
                onClicked: root.close()
                contentItem: SymbolIcon { name: "xmark.circle.fill"; color: AppAppearance.secondaryLabelColor }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppAppearance.primary(0.1) }

        ColumnLayout {
            spacing: 8
            RowLayout {
                Rectangle { width: 8; height: 8; radius: 4; color: root.dotColor }
                Label { objectName: "statusLabel"; text: root.statusText; color: AppAppearance.labelColor }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                visible: root.hasService && root.running
                Label { text: I18n.t("menu.status.uptime"); font.pixelSize: 11; color: AppAppearance.secondaryLabelColor }
                Label { text: root.uptimeText; font.pixelSize: 11; color: AppAppearance.labelColor }
                Item { Layout.fillWidth: true }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppAppearance.primary(0.1) }

        ColumnLayout {
            spacing: 8
            MenuButton {
                objectName: "startButton"
                visible: !root.running
                title: I18n.t("menu.status.startService")
                symbol: "play.fill"
                onClicked: root.delegate && root.delegate.startService()
            }
            MenuButton {
                visible: root.running
                title: I18n.t("menu.status.openDashboard")
                symbol: "safari"
                onClicked: {
                    root.delegate.openDashboard()
                    root.close()
                }
            }
            MenuButton {
                visible: root.running
                title: I18n.t("menu.status.stopService")
                symbol: "stop.fill"
                onClicked: root.delegate.stopService()
            }
            MenuButton {
                title: I18n.t("menu.status.showMainWindow")
                symbol: "macwindow"
                onClicked: root.openDashboard()
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppAppearance.primary(0.1) }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 2
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: root.helperVersionText
                font.pixelSize: 11
                color: AppAppearance.secondaryLabelColor
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: root.serviceVersionText !== ""
                text: root.serviceVersionText
                font.pixelSize: 11
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
}
