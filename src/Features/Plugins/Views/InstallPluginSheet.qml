import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Plugins
import Zorvath.Localization

// Installs a plugin by npm package (with the two channel presets), from a
// file or from a link. It closes when the install ends; the plugin list
// reports how it went.
DashboardModalOverlay {
    id: root

    required property PluginsPageViewModel page

    objectName: "installPluginSheet"
    isPresented: root.page.installSheet !== null
    isDismissDisabled: true
    onDismiss: root.page.showInstallSheet = false

    // qmllint disable unqualified
    // The loaded sheet reads this view's inputs.
    Loader {
        active: root.page.installSheet !== null
        sourceComponent: sheetComponent
    }

    Component {
        id: sheetComponent

        Rectangle {
            id: sheet

            readonly property InstallPluginSheetViewModel form: root.page.installSheet

            width: 480
            // As tall as its fields, up to the window.
            height: Math.min(header.height + 1 + fields.contentHeight + 1 + footer.height,
                             root.height - 2 * Units.spacingXXL)
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: AppAppearance.separatorColor

            Shortcut {
                sequences: [StandardKey.Cancel]
                onActivated: root.page.showInstallSheet = false
            }

            Item {
                id: header
                width: parent.width
                height: cancelButton.implicitHeight + 2 * Units.spacingL

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: Units.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("plugins.install.title")
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                SettingsButton {
                    id: cancelButton
                    objectName: "installSheetCancelButton"
                    anchors.right: parent.right
                    anchors.rightMargin: Units.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("catalog.action.cancel")
                    onClicked: root.page.showInstallSheet = false
                }
            }
            Rectangle {
                id: topDivider
                y: header.height
                width: parent.width
                height: 1
                color: AppAppearance.separatorColor
            }
            Flickable {
                id: fields
                y: topDivider.y + 1
                width: parent.width
                height: bottomDivider.y - y
                clip: true
                contentHeight: blocks.implicitHeight + 2 * Units.spacingL
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: blocks
                    x: Units.spacingL
                    y: Units.spacingL
                    width: fields.width - 2 * Units.spacingL
                    spacing: Units.spacingL

                    Column {
                        width: parent.width
                        spacing: 6
                        BlockLabel { text: I18n.t("plugins.install.method") }
                        // In the order of the methods.
                        SegmentedPicker {
                            objectName: "installMethodPicker"
                            width: parent.width
                            titles: [I18n.t("plugins.install.method.npm"), I18n.t("plugins.install.method.file"),
                                     I18n.t("plugins.install.method.link")]
                            currentIndex: sheet.form.installMethod
                            segmentNamePrefix: "installMethod_"
                            onPicked: index => sheet.form.installMethod = index
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 6
                        visible: sheet.form.installMethod === InstallMethod.Npm
                        BlockLabel { text: I18n.t("plugins.install.quickSelect") }
                        // In the order of the presets.
                        SegmentedPicker {
                            objectName: "presetPicker"
                            width: parent.width
                            titles: [I18n.t("plugins.install.preset.custom"), I18n.t("plugins.install.preset.dingtalk"),
                                     I18n.t("plugins.install.preset.weixin")]
                            currentIndex: sheet.form.selectedPreset
                            segmentNamePrefix: "preset_"
                            onPicked: index => sheet.form.selectedPreset = index
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        visible: sheet.form.installMethod === InstallMethod.Npm
                        BlockLabel { text: I18n.t("plugins.install.packageName") }
                        TextField {
                            objectName: "packageNameField"
                            Accessible.name: placeholderText
                            width: parent.width
                            enabled: sheet.form.isPackageFieldEnabled
                            placeholderText: I18n.t("plugins.install.packagePlaceholder")
                            text: sheet.form.packageName
                            onTextEdited: sheet.form.packageName = text
                        }
                        Row {
                            objectName: "presetWarning"
                            visible: sheet.form.isPresetAlreadyInstalled
                            spacing: Units.spacingXS
                            SymbolIcon {
                                width: Units.iconS
                                height: Units.iconS
                                name: "exclamationmark.triangle.fill"
                                color: AppAppearance.warningColor
                            }
                            Text {
                                text: sheet.form.presetWarningText
                                font.pixelSize: Units.fontCaption
                                color: AppAppearance.warningColor
                            }
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        visible: sheet.form.installMethod === InstallMethod.File
                        BlockLabel { text: I18n.t("plugins.install.pluginFile") }
                        Row {
                            width: parent.width
                            spacing: Units.spacingS
                            TextField {
                                objectName: "filePathField"
                                width: parent.width - browseButton.width - parent.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                enabled: false
                                placeholderText: I18n.t("plugins.install.filePlaceholder")
                                text: sheet.form.filePath
                            }
                            SettingsButton {
                                id: browseButton
                                objectName: "browseButton"
                                anchors.verticalCenter: parent.verticalCenter
                                text: I18n.t("plugins.install.browse")
                                onClicked: filePanel.open(Qt.resolvedUrl("PluginFilePicker.qml"), { form: sheet.form })
                            }
                        }
                        Note { text: I18n.t("plugins.install.supportedFileTypes") }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        visible: sheet.form.installMethod === InstallMethod.Link
                        BlockLabel { text: I18n.t("plugins.install.pluginLink") }
                        TextField {
                            objectName: "linkField"
                            width: parent.width
                            placeholderText: I18n.t("plugins.install.linkPlaceholder")
                            text: sheet.form.linkSpec
                            onTextEdited: sheet.form.linkSpec = text
                        }
                        Note { text: I18n.t("plugins.install.linkHelp") }
                    }
                }
            }
            Rectangle {
                id: bottomDivider
                y: parent.height - footer.height - 1
                width: parent.width
                height: 1
                color: AppAppearance.separatorColor
            }
            Item {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: installButton.implicitHeight + 2 * Units.spacingL

                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: Units.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Units.spacingS
                    visible: sheet.form.isInstalling
                    BusyIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        running: parent.visible
                        implicitWidth: Units.iconL
                        implicitHeight: Units.iconL
                        scale: 0.8
                    }
                    Note {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.t("plugins.install.installing")
                    }
                }
                SettingsButton {
                    id: installButton
                    objectName: "installSheetInstallButton"
                    anchors.right: parent.right
                    anchors.rightMargin: Units.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    prominent: true
                    enabled: sheet.form.canInstall
                    text: I18n.t("catalog.action.install")
                    onClicked: sheet.form.performInstall()
                }
            }

            FileDialogOpener {
                id: filePanel
                objectName: "pluginFilePicker"
            }
        }
    }

    // qmllint enable unqualified

    component BlockLabel: Text {
        font.pixelSize: Units.fontSmall
        font.weight: Font.Medium
        color: AppAppearance.labelColor
    }
    component Note: Text {
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        wrapMode: Text.Wrap
    }
}
