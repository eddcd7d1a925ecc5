import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Channels
import Zorvath.Localization

// The sheet that connects a channel: the type, a warning with Install when
// the type's plugin is missing, then the Weixin QR login or the account and
// credential fields with the core's help line, and Add. Only Escape has a key.
ModalSheet {
    id: sheet

    required property AddChannelDraft draft
    required property WeixinChannelViewModel weixin

    objectName: "addChannelSheet"
    sheetWidth: 480
    title: I18n.t("dashboard.channels.add")
    cancelInHeader: true
    // With Weixin the QR panel's Done closes the sheet; there is no footer.
    showsFooter: !sheet.draft.isWeixin
    confirmText: I18n.t("common.action.add")
    confirmEnabled: sheet.draft.canAdd
    isPresented: sheet.draft.isPresented
    // Cancel and Escape; the draft ends the login.
    onCancelled: if (sheet.draft.isPresented) sheet.draft.close()
    confirmObjectName: "addButton"
    onConfirmed: sheet.draft.startAdd()

                Group {
                    label: I18n.t("dashboard.channels.sheet.channelType")
                    ComboBox {
                        id: typePicker
                        objectName: "channelTypePicker"
                        Layout.fillWidth: true
                        model: sheet.draft.channelTypeNames
                        Accessible.name: I18n.t("dashboard.channels.sheet.channelType")
                        Accessible.description: typePicker.displayText
                        currentIndex: sheet.draft.selectedIndex
                        onActivated: index => sheet.draft.selectedIndex = index
                        // The hovered row in the appearance's colours, not white on white.
                        palette.highlightedText: AppAppearance.labelColor
                        palette.light: AppAppearance.hoverBackgroundColor
                        palette.midlight: AppAppearance.hoverBackgroundColor
                        // A list of its own height that scrolls with the wheel.
                        popup: Popup {
                            y: typePicker.height
                            width: typePicker.width
                            height: Math.min(implicitHeight, 320)
                            padding: 1
                            contentItem: ListView {
                                objectName: "channelTypeList"
                                clip: true
                                implicitHeight: contentHeight
                                model: typePicker.popup.visible ? typePicker.delegateModel : null
                                currentIndex: typePicker.highlightedIndex
                                boundsBehavior: Flickable.StopAtBounds
                                ScrollIndicator.vertical: ScrollIndicator {}
                            }
                            background: Rectangle {
                                radius: Units.radiusM
                                color: AppAppearance.cardBackgroundColor
                                border.width: 1
                                border.color: AppAppearance.separatorColor
                            }
                        }
                    }
                }

                RowLayout {
                    objectName: "missingPluginPrompt"
                    Layout.fillWidth: true
                    visible: !sheet.draft.isPluginInstalled
                    spacing: Units.spacingS
                    SymbolIcon {
                        Layout.preferredWidth: Units.fontCaption
                        Layout.preferredHeight: Units.fontCaption
                        name: "exclamationmark.triangle.fill"
                        color: AppAppearance.warningColor
                    }
                    Text {
                        Layout.fillWidth: true
                        text: I18n.format("dashboard.channels.sheet.pluginMissing", undefined,
                                          [sheet.draft.selectedTypeName])
                        color: AppAppearance.warningColor
                        font.pixelSize: Units.fontCaption
                        wrapMode: Text.Wrap
                    }
                    ShimmeringStatusText {
                        objectName: "installingText"
                        visible: sheet.draft.installingRequiredPlugin
                        Layout.leftMargin: Units.spacingS
                        Layout.preferredWidth: implicitWidth
                        Layout.preferredHeight: implicitHeight
                        text: I18n.t("catalog.action.installing")
                        font.pixelSize: Units.fontCaption
                        foregroundStyle: AppAppearance.warningColor
                        highlightOpacity: 0.7
                        duration: 1.8
                    }
                    Button {
                        id: installPluginButton
                        objectName: "installPluginButton"
                        Layout.leftMargin: Units.spacingS
                        visible: !sheet.draft.installingRequiredPlugin && sheet.draft.hasInstallSpec
                        enabled: !sheet.draft.isPerformingAction
                        flat: true
                        padding: 0
                        text: I18n.t("catalog.action.install")
                        focusPolicy: Qt.TabFocus
                        Accessible.name: installPluginButton.text
                        Accessible.onPressAction: installPluginButton.clicked()
                        Keys.onReturnPressed: installPluginButton.clicked()
                        Keys.onEnterPressed: installPluginButton.clicked()
                        background: Item {
                            FocusRing { shown: installPluginButton.visualFocus }
                        }
                        contentItem: Text {
                            text: installPluginButton.text
                            color: AppAppearance.accentTextColor
                            font.pixelSize: Units.fontCaption
                            font.weight: Font.Medium
                            opacity: parent.enabled ? 1 : 0.45
                        }
                        onClicked: sheet.draft.startInstallRequiredPlugin()
                    }
                }

                WeixinQrPanel {
                    Layout.fillWidth: true
                    visible: sheet.draft.isWeixin
                    weixin: sheet.weixin
                    canStart: sheet.draft.isPluginInstalled
                    onDoneRequested: sheet.draft.close()
                }

                Group {
                    visible: !sheet.draft.isWeixin
                    label: I18n.t("dashboard.channels.sheet.accountId")
                    AppTextField {
                        objectName: "accountIdField"
                        Layout.fillWidth: true
                        placeholderText: "default"
                        text: sheet.draft.accountId
                        onTextEdited: sheet.draft.accountId = text
                    }
                    HelpLine { text: I18n.t("dashboard.channels.sheet.accountHelp") }
                }
                Group {
                    visible: !sheet.draft.isWeixin
                    label: I18n.t("dashboard.channels.sheet.displayName")
                    AppTextField {
                        objectName: "displayNameField"
                        Layout.fillWidth: true
                        placeholderText: I18n.t("dashboard.channels.sheet.optional")
                        text: sheet.draft.displayName
                        onTextEdited: sheet.draft.displayName = text
                    }
                }

                Group {
                    visible: sheet.draft.usesAppKeyAuth
                    label: I18n.t("dashboard.channels.sheet.appKey")
                    AppTextField {
                        objectName: "appKeyField"
                        Layout.fillWidth: true
                        echoMode: TextInput.Password
                        placeholderText: I18n.t("dashboard.channels.sheet.enterAppKey")
                        text: sheet.draft.appKey
                        onTextEdited: sheet.draft.appKey = text
                    }
                }
                Group {
                    visible: sheet.draft.usesAppKeyAuth
                    label: I18n.t("dashboard.channels.sheet.appSecret")
                    AppTextField {
                        objectName: "appSecretField"
                        Layout.fillWidth: true
                        echoMode: TextInput.Password
                        placeholderText: I18n.t("dashboard.channels.sheet.enterAppSecret")
                        text: sheet.draft.appSecret
                        onTextEdited: sheet.draft.appSecret = text
                    }
                    HelpLine {
                        objectName: "appKeyHelp"
                        text: sheet.draft.isDingTalk ? I18n.t("dashboard.channels.sheet.dingtalkHelp")
                                                     : I18n.t("dashboard.channels.sheet.feishuHelp")
                    }
                }

                Group {
                    visible: !sheet.draft.usesAppKeyAuth && !sheet.draft.isWeixin
                    label: I18n.t("dashboard.channels.sheet.token")
                    AppTextField {
                        objectName: "tokenField"
                        Layout.fillWidth: true
                        echoMode: TextInput.Password
                        placeholderText: I18n.t("dashboard.channels.sheet.enterToken")
                        text: sheet.draft.token
                        onTextEdited: sheet.draft.token = text
                    }
                    HelpLine { text: I18n.t("dashboard.channels.sheet.tokenHelp") }
                }

                ColumnLayout {
                    objectName: "cliHelp"
                    Layout.fillWidth: true
                    visible: !sheet.draft.isWeixin
                    spacing: Units.spacingXS
                    HelpLine { text: I18n.t("dashboard.channels.sheet.cliHelp") }
                    TextEdit {
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        text: "orvane channels add --channel " + sheet.draft.selectedChannel + " --help"
                        color: AppAppearance.secondaryLabelColor
                        selectionColor: AppAppearance.selectionBackgroundColor
                        selectedTextColor: AppAppearance.labelColor
                        font.family: "monospace"
                        font.pixelSize: Units.fontCaption
                        wrapMode: Text.WrapAnywhere
                    }
                }

    component HelpLine: Text {
        Layout.fillWidth: true
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.Wrap
    }

    component Group: ColumnLayout {
        id: group
        required property string label
        Layout.fillWidth: true
        spacing: Units.spacingXS + Units.spacingXXS
        Text {
            text: group.label
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
        }
    }
}
