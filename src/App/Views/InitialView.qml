import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.App
import Zorvath.DesignSystem
import Zorvath.Localization

// Shown after sign-in when the start-up check found no core: start the
// installation, or, with a core present after all, open the dashboard or
// uninstall the core.
Item {
    id: root

    required property InitialViewModel viewModel
    readonly property int status: viewModel ? viewModel.status : InitialViewModel.ReadyToInstall
    readonly property string versionText: "v" + (Qt.application.version !== "" ? Qt.application.version : "?")

    signal startInstallation()
    signal openDashboard()

    ColumnLayout {
        anchors.fill: parent
        spacing: Units.spacingXXL

        Item { Layout.fillHeight: true }
        AppLogo {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
        }
        BrandTextView { Layout.alignment: Qt.AlignHCenter }
        Label {
            objectName: "versionLabel"
            Layout.alignment: Qt.AlignHCenter
            text: root.versionText
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }

        Loader {
            objectName: "statusArea"
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: {
                switch (root.status) {
                case InitialViewModel.Uninstalling: return uninstallingRow
                case InitialViewModel.UninstallComplete: return completeRow
                case InitialViewModel.UninstallFailed: return failedRow
                case InitialViewModel.Checking: return checkingRow
                case InitialViewModel.Installed: return installedRow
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
        focusPolicy: Qt.TabFocus
        Accessible.name: arrow.text
        Accessible.onPressAction: arrow.clicked()
        Keys.onReturnPressed: arrow.clicked()
        Keys.onEnterPressed: arrow.clicked()
        FocusRing { shown: arrow.visualFocus; radius: Units.radiusM }
        contentItem: RowLayout {
            Item { Layout.fillWidth: true }
            Label { text: arrow.text; color: AppAppearance.onAccentColor }
            SymbolIcon {
                name: "arrow.right"
                color: AppAppearance.onAccentColor
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
            }
            Item { Layout.fillWidth: true }
        }
    }

    component StatusLabel: Label {
        Layout.alignment: Qt.AlignHCenter
        font.pixelSize: Units.fontTitle2
        color: AppAppearance.secondaryLabelColor
    }

    // Loaded components read this view's ids. The linter of Qt 6.4 flags that
    // unless the components are bound to their context, and its Loader cannot
    // load bound components.
    // qmllint disable unqualified
    Component {
        id: uninstallingRow
        ColumnLayout {
            spacing: Units.spacingM
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true; scale: 1.2 }
            StatusLabel { text: I18n.t("install.status.uninstalling") }
        }
    }

    Component {
        id: completeRow
        ColumnLayout {
            spacing: Units.spacingL
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "checkmark.circle.fill"
                color: AppAppearance.successColor
                Layout.preferredWidth: Units.iconXXL
                Layout.preferredHeight: Units.iconXXL
            }
            StatusLabel { text: I18n.t("install.status.uninstallComplete"); color: AppAppearance.successColor }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: I18n.t("install.status.dataPreserved")
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
            ArrowButton { objectName: "startButton"; text: I18n.t("install.action.start"); onClicked: root.startInstallation() }
        }
    }

    Component {
        id: failedRow
        ColumnLayout {
            spacing: Units.spacingL
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "exclamationmark.triangle.fill"
                color: AppAppearance.dangerColor
                Layout.preferredWidth: Units.iconXXL
                Layout.preferredHeight: Units.iconXXL
            }
            StatusLabel { text: I18n.t("install.status.uninstallFailed"); color: AppAppearance.dangerColor }
            SettingsButton {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                text: I18n.t("common.action.retry")
                prominent: true
                onClicked: root.viewModel.performUninstall()
            }
        }
    }

    Component {
        id: checkingRow
        BusyIndicator { running: true; scale: 1.2 }
    }

    Component {
        id: installedRow
        ColumnLayout {
            spacing: Units.spacingL
            StatusLabel { text: I18n.t("install.status.orvaneInstalled"); color: AppAppearance.successColor }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 40
                ArrowButton {
                    objectName: "openDashboardButton"
                    buttonWidth: 180
                    text: I18n.t("install.action.openDashboard")
                    onClicked: root.openDashboard()
                }
                Button {
                    id: uninstallButton
                    objectName: "uninstallButton"
                    Layout.preferredWidth: 120
                    flat: true
                    text: I18n.t("install.action.uninstall")
                    focusPolicy: Qt.TabFocus
                    Accessible.name: uninstallButton.text
                    Accessible.onPressAction: uninstallButton.clicked()
                    Keys.onReturnPressed: uninstallButton.clicked()
                    Keys.onEnterPressed: uninstallButton.clicked()
                    FocusRing { shown: uninstallButton.visualFocus; radius: Units.radiusM }
                    contentItem: RowLayout {
                        SymbolIcon {
                            name: "trash"
                            color: AppAppearance.dangerColor
                            Layout.preferredWidth: Units.iconS
                            Layout.preferredHeight: Units.iconS
                        }
                        Label { text: uninstallButton.text; color: AppAppearance.dangerColor }
                    }
                    onClicked: confirm.open()
                }
            }
        }
    }

    Component {
        id: readyRow
        ColumnLayout {
            spacing: Units.spacingL
            StatusLabel { text: I18n.t("install.status.readyToInstall") }
            ArrowButton { objectName: "startButton"; text: I18n.t("install.action.start"); onClicked: root.startInstallation() }
        }
    }

    // qmllint enable unqualified

    Dialog {
        id: confirm
        objectName: "uninstallConfirm"
        anchors.centerIn: parent
        modal: true
        title: I18n.t("install.alert.uninstallTitle")
        standardButtons: Dialog.Cancel | Dialog.Ok
        onAccepted: root.viewModel.performUninstall()
        Component.onCompleted: {
            standardButton(Dialog.Cancel).text = I18n.t("common.action.cancel")
            standardButton(Dialog.Ok).text = I18n.t("install.action.uninstall")
        }
        Label { text: I18n.t("install.alert.uninstallMessage"); wrapMode: Text.Wrap; width: 320 }
    }
}
