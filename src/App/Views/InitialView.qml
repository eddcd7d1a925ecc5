import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.App
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// Shown after sign-in when the start-up check found no core: start the
// installation, or, with a core present after all, open the dashboard or
// uninstall the core.
Item {
    id: root

    property var services: null
    readonly property var probe: services ? services.systemEnvironment : null
    readonly property string versionText: "v" + (Qt.application.version !== "" ? Qt.application.version : "?")
    readonly property string rowName: model.isUninstalling ? "uninstalling"
                                      : model.uninstallComplete ? "uninstallComplete"
                                      : model.uninstallFailed ? "uninstallFailed"
                                      : probe && probe.isChecking ? "checking"
                                      : probe && probe.hasOrvane ? "installed" : "readyToInstall"

    signal startInstallation()
    signal openDashboard()

    InitialViewModel {
        id: model
        services: root.services
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 30

        Item { Layout.fillHeight: true }
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
            source: "qrc:/Images/Logo1.svg"
            sourceSize: Qt.size(400, 400)
            fillMode: Image.PreserveAspectFit
        }
        BrandTextView { Layout.alignment: Qt.AlignHCenter }
        Label {
            objectName: "versionLabel"
            Layout.alignment: Qt.AlignHCenter
            text: root.versionText
            font.pixelSize: 13
            color: AppAppearance.secondaryLabelColor
        }

        Loader {
            objectName: "statusArea"
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: {
                switch (root.rowName) {
                case "uninstalling": return uninstallingRow
                case "uninstallComplete": return completeRow
                case "uninstallFailed": return failedRow
                case "checking": return checkingRow
                case "installed": return installedRow
                default: return readyRow
                }
            }
        }
        Item { Layout.fillHeight: true }
    }

    component ArrowButton: Button {
        id: arrow
        property real buttonWidth: 200
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: buttonWidth
        highlighted: true
        contentItem: RowLayout {
            Item { Layout.fillWidth: true }
            Label { text: arrow.text; color: "white" }
            SymbolIcon { name: "arrow.right"; color: "white"; Layout.preferredWidth: 14; Layout.preferredHeight: 14 }
            Item { Layout.fillWidth: true }
        }
    }

    Component {
        id: uninstallingRow
        ColumnLayout {
            spacing: 12
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true; scale: 1.2 }
            Label { Layout.alignment: Qt.AlignHCenter; text: I18n.t("install.status.uninstalling"); font.pixelSize: 20; color: AppAppearance.secondaryLabelColor }
        }
    }

    Component {
        id: completeRow
        ColumnLayout {
            spacing: 16
            SymbolIcon { Layout.alignment: Qt.AlignHCenter; name: "checkmark.circle.fill"; color: "#34c759"; Layout.preferredWidth: 36; Layout.preferredHeight: 36 }
            Label { Layout.alignment: Qt.AlignHCenter; text: I18n.t("install.status.uninstallComplete"); font.pixelSize: 20; color: "#34c759" }
            Label { Layout.alignment: Qt.AlignHCenter; text: I18n.t("install.status.dataPreserved"); font.pixelSize: 11; color: AppAppearance.secondaryLabelColor }
            ArrowButton { objectName: "startButton"; text: I18n.t("install.action.start"); onClicked: root.startInstallation() }
        }
    }

    Component {
        id: failedRow
        ColumnLayout {
            spacing: 16
            SymbolIcon { Layout.alignment: Qt.AlignHCenter; name: "exclamationmark.triangle.fill"; color: "#ff3b30"; Layout.preferredWidth: 36; Layout.preferredHeight: 36 }
            Label { Layout.alignment: Qt.AlignHCenter; text: I18n.t("install.status.uninstallFailed"); font.pixelSize: 20; color: "#ff3b30" }
            Button { objectName: "retryButton"; Layout.alignment: Qt.AlignHCenter; text: I18n.t("common.action.retry"); highlighted: true; onClicked: model.performUninstall() }
        }
    }

    Component {
        id: checkingRow
        BusyIndicator { running: true; scale: 1.2 }
    }

    Component {
        id: installedRow
        ColumnLayout {
            spacing: 16
            Label { Layout.alignment: Qt.AlignHCenter; text: I18n.t("install.status.orvaneInstalled"); font.pixelSize: 20; color: "#34c759" }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 40
                ArrowButton { objectName: "openDashboardButton"; buttonWidth: 180; text: I18n.t("install.action.openDashboard"); onClicked: root.openDashboard() }
                Button {
                    objectName: "uninstallButton"
                    Layout.preferredWidth: 120
                    flat: true
                    contentItem: RowLayout {
                        SymbolIcon { name: "trash"; color: "#ff3b30"; Layout.preferredWidth: 14; Layout.preferredHeight: 14 }
                        Label { text: I18n.t("install.action.uninstall"); color: "#ff3b30" }
                    }
                    onClicked: confirm.open()
                }
            }
        }
    }

    Component {
        id: readyRow
        ColumnLayout {
            spacing: 16
            Label { Layout.alignment: Qt.AlignHCenter; text: I18n.t("install.status.readyToInstall"); font.pixelSize: 20; color: AppAppearance.secondaryLabelColor }
            ArrowButton { objectName: "startButton"; text: I18n.t("install.action.start"); onClicked: root.startInstallation() }
        }
    }

    Dialog {
        id: confirm
        objectName: "uninstallConfirm"
        anchors.centerIn: parent
        modal: true
        title: I18n.t("install.alert.uninstallTitle")
        Label { text: I18n.t("install.alert.uninstallMessage"); wrapMode: Text.Wrap; width: 320 }
        footer: DialogButtonBox {
            Button { text: I18n.t("common.action.cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: I18n.t("install.action.uninstall"); DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole; onClicked: { confirm.close(); model.performUninstall() } }
        }
    }
}
