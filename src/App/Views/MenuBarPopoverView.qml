import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.App
import Zorvath.DesignSystem
import Zorvath.Localization

// The tray popup's content: the service state, its uptime, start and stop,
// the core's web dashboard, the main window and the versions. It reads the
// state once, when it is built.
Item {
    id: root

    // Null until the application hands it over.
    required property AppDelegate appDelegate
    readonly property bool hasService: appDelegate !== null && appDelegate.orvaneService !== null
    readonly property bool running: appDelegate !== null && appDelegate.isRunning()
    readonly property string statusText: appDelegate ? appDelegate.statusText()
                                                     : I18n.t("dashboard.status.service.unknown")
    readonly property color dotColor: appDelegate ? appDelegate.statusDotColor() : AppAppearance.tertiaryLabelColor
    readonly property string uptimeText: appDelegate ? appDelegate.uptimeText() : ""
    readonly property string helperVersionText: appDelegate ? appDelegate.helperVersionText() : ""
    readonly property string serviceVersionText: appDelegate ? appDelegate.serviceVersionText() : ""

    signal close()
    signal openDashboard()
    // The desktop has no application menu here: quitting lives in the tray.
    signal quit()

    implicitWidth: 250
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: Units.spacingL

        RowLayout {
            Label { text: qsTr("Orvane"); font.pixelSize: Units.fontHeadline; font.weight: Font.DemiBold; color: AppAppearance.labelColor }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: closeButton
                implicitWidth: Units.iconM; implicitHeight: Units.iconM
                focusPolicy: Qt.TabFocus
                Accessible.name: I18n.t("menu.status.close", "Close")
                Accessible.onPressAction: closeButton.clicked()
                Keys.onReturnPressed: closeButton.clicked()
                Keys.onEnterPressed: closeButton.clicked()
                FocusRing { shown: closeButton.visualFocus; radius: width / 2 + Units.focusRingGap }
                onClicked: root.close()
                contentItem: SymbolIcon { name: "xmark.circle.fill"; color: AppAppearance.secondaryLabelColor }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppAppearance.separatorColor }

        ColumnLayout {
            spacing: Units.spacingS
            RowLayout {
                Rectangle {
                    implicitWidth: Units.spacingS
                    implicitHeight: Units.spacingS
                    radius: width / 2
                    color: root.dotColor
                }
                Label { objectName: "statusLabel"; text: root.statusText; color: AppAppearance.labelColor }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                visible: root.hasService && root.running
                Label { text: I18n.t("menu.status.uptime"); font.pixelSize: Units.fontCaption; color: AppAppearance.secondaryLabelColor }
                Label { text: root.uptimeText; font.pixelSize: Units.fontCaption; color: AppAppearance.labelColor }
                Item { Layout.fillWidth: true }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppAppearance.separatorColor }

        ColumnLayout {
            spacing: Units.spacingS
            MenuButton {
                objectName: "startButton"
                visible: !root.running
                title: I18n.t("menu.status.startService")
                symbol: "play.fill"
                onClicked: {
                    if (root.appDelegate)
                        root.appDelegate.startService()
                }
            }
            MenuButton {
                visible: root.running
                title: I18n.t("menu.status.openDashboard")
                symbol: "safari"
                onClicked: {
                    root.appDelegate.openDashboard()
                    root.close()
                }
            }
            MenuButton {
                visible: root.running
                title: I18n.t("menu.status.stopService")
                symbol: "stop.fill"
                onClicked: root.appDelegate.stopService()
            }
            MenuButton {
                title: I18n.t("menu.status.showMainWindow")
                symbol: "macwindow"
                onClicked: root.openDashboard()
            }
            MenuButton {
                objectName: "quitButton"
                title: I18n.t("menu.status.quit")
                symbol: "power"
                onClicked: root.quit()
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppAppearance.separatorColor }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.spacingXXS
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: root.helperVersionText
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: root.serviceVersionText !== ""
                text: root.serviceVersionText
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
}
