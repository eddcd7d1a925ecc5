import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// The hosted provider's card: tapping it selects the hosted source; open, it
// shows the sign-in prompt, the membership sync, or the plan, the permitted
// models, the endpoint and the key with Save.
Rectangle {
    id: root

    required property ProviderSettingsForm form
    required property AuthManager authManager

    property bool showApiKey: false
    property bool isExpanded: false
    property bool areModelsExpanded: false
    readonly property HostedProviderCardState card: cardState
    readonly property int labelColumnWidth: 120

    function toggleOfficialProviderExpansion() {
        isExpanded = cardState.toggleOfficialProviderExpansion(isExpanded)
    }
    function t(text: string): string {
        return I18n.t(text, text)
    }

    objectName: "quorvexServiceSection"
    implicitHeight: column.implicitHeight + 2 * Units.spacingL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    border.width: cardState.isActive ? 2 : 1
    border.color: Qt.alpha(AppAppearance.infoColor, cardState.isActive ? 0.6 : 0.3)
    clip: true

    HostedProviderCardState {
        id: cardState
        form: root.form
    }
    Component.onCompleted: cardState.applyAccountKey()

    // Below the content, so the card's own buttons and fields keep their clicks.
    // It does what the chevron does, which is the card's named control.
    MouseArea {
        objectName: "cardTapArea"
        anchors.fill: parent
        z: -1
        Accessible.ignored: true
        onClicked: root.toggleOfficialProviderExpansion()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM

            SymbolIcon {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                name: "key"
                color: cardState.isActive ? AppAppearance.infoColor : AppAppearance.secondaryLabelColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXXS

                RowLayout {
                    spacing: Units.spacingS
                    Text {
                        text: root.t("Zorvath Official")
                        color: AppAppearance.labelColor
                        font.pixelSize: Units.fontBodyLarge
                        font.weight: Font.DemiBold
                    }
                    ProviderStatusBadge {
                        text: root.t("Recommended")
                        tone: ProviderStatusBadgeTone.Selected
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: root.t("Uses your Zorvath membership, synced API key, and official model access.")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            ProviderIconButton {
                objectName: "quorvexChevron"
                symbol: root.isExpanded ? "chevron.up" : "chevron.down"
                tooltip: root.isExpanded ? root.t("Collapse") : root.t("Expand")
                onClicked: root.toggleOfficialProviderExpansion()
            }
        }

        Loader {
            Layout.fillWidth: true
            active: root.isExpanded && !root.authManager.isLoggedIn
            visible: active
            sourceComponent: notLoggedInView
        }
        Loader {
            Layout.fillWidth: true
            active: root.isExpanded && root.authManager.isLoggedIn && !cardState.hasMembership
            visible: active
            sourceComponent: syncingOrErrorView
        }
        Loader {
            objectName: "loggedInContent"
            Layout.fillWidth: true
            active: root.isExpanded && root.authManager.isLoggedIn && cardState.hasMembership
            visible: active
            sourceComponent: loggedInContent
        }
    }

    // qmllint disable unqualified
    // Loader components of this card read its state through ids (see docs/ui-patterns.md).
    Component {
        id: notLoggedInView
        ColumnLayout {
            spacing: Units.spacingM
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: Units.spacingS
                SymbolIcon {
                    Layout.preferredWidth: Units.iconS
                    Layout.preferredHeight: Units.iconS
                    name: "person.crop.circle.badge.questionmark"
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    text: root.t("Log in to use Zorvath AI service")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontBody
                }
            }
            ProviderActionButton {
                Layout.alignment: Qt.AlignHCenter
                text: root.t("Log In")
                prominent: true
                onClicked: root.authManager.login()
            }
        }
    }

    Component {
        id: syncingOrErrorView
        RowLayout {
            spacing: Units.spacingS
            BusyIndicator {
                visible: cardState.isSyncing
                running: visible
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
            }
            SymbolIcon {
                visible: !cardState.isSyncing && cardState.syncErrorMessage.length > 0
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
                name: "exclamationmark.triangle"
                color: AppAppearance.warningColor
            }
            Text {
                Layout.fillWidth: true
                text: cardState.isSyncing ? root.t("Syncing membership info...")
                      : cardState.syncErrorMessage.length > 0
                        ? I18n.format("Sync failed: %@", "Sync failed: %@", [cardState.syncErrorMessage])
                        : root.t("Loading membership info...")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: cardState.syncErrorMessage.length > 0 ? Units.fontCaption : Units.fontBody
                wrapMode: Text.WordWrap
            }
            ProviderActionButton {
                visible: !cardState.isSyncing
                text: cardState.syncErrorMessage.length > 0 ? root.t("Retry") : root.t("Sync")
                onClicked: cardState.syncProfile()
            }
        }
    }

    Component {
        id: loggedInContent
        ColumnLayout {
            spacing: Units.spacingL

            RowLayout {
                spacing: Units.spacingS
                RowLabel { text: root.t("Membership") }
                Text {
                    text: cardState.planName
                    font.pixelSize: Units.fontBody
                    font.weight: Font.DemiBold
                    color: cardState.planRank === 2 ? AppAppearance.purpleColor
                         : cardState.planRank === 1 ? AppAppearance.infoColor : AppAppearance.secondaryLabelColor
                }
                Text {
                    visible: cardState.expiryText.length > 0
                    text: I18n.format("(expires %@)", "(expires %@)", [cardState.expiryText])
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
                Item { Layout.fillWidth: true }
                ProviderActionButton {
                    text: root.t("Manage")
                    onClicked: Qt.openUrlExternally(cardState.websiteUrl)
                }
            }

            RowLayout {
                spacing: Units.spacingS
                RowLabel {
                    Layout.alignment: Qt.AlignTop
                    text: root.t("Available Models")
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingS

                    Text {
                        visible: cardState.permittedModelCount === 0
                        Layout.fillWidth: true
                        text: root.t("No matching models found in the official provider preset.")
                        color: AppAppearance.secondaryLabelColor
                        font.pixelSize: Units.fontCaption
                        wrapMode: Text.WordWrap
                    }
                    AbstractButton {
                        id: modelsToggle
                        objectName: "officialModelsToggle"
                        visible: cardState.permittedModelCount > 0
                        Layout.fillWidth: true
                        leftPadding: Units.spacingM
                        rightPadding: Units.spacingM
                        topPadding: Units.spacingS
                        bottomPadding: Units.spacingS
                        implicitHeight: implicitContentHeight + topPadding + bottomPadding
                        onClicked: root.areModelsExpanded = !root.areModelsExpanded
                        Accessible.name: I18n.formatCount("%lld models available", "%lld models available",
                                                          cardState.permittedModelCount)
                        Accessible.onPressAction: root.areModelsExpanded = !root.areModelsExpanded
                        background: Rectangle {
                            radius: Units.radiusM
                            color: Qt.alpha(AppAppearance.primaryColor, 0.045)
                            border.width: 1
                            border.color: Qt.alpha(AppAppearance.primaryColor, 0.08)
                        }
                        contentItem: RowLayout {
                                spacing: Units.spacingM
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: Units.spacingXXS
                                    Text {
                                        text: I18n.formatCount("%lld models available", "%lld models available",
                                                               cardState.permittedModelCount)
                                        color: AppAppearance.labelColor
                                        font.pixelSize: Units.fontSmall
                                        font.weight: Font.DemiBold
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: cardState.officialModelSummary
                                        color: AppAppearance.secondaryLabelColor
                                        font.pixelSize: Units.fontCaption
                                        elide: Text.ElideMiddle
                                    }
                                }
                                SymbolIcon {
                                    Layout.preferredWidth: Units.iconXS
                                    Layout.preferredHeight: Units.iconXS
                                    name: root.areModelsExpanded ? "chevron.up" : "chevron.down"
                                    color: AppAppearance.secondaryLabelColor
                                }
                        }
                    }
                    GridView {
                        id: modelGrid
                        objectName: "officialModelGrid"
                        visible: root.areModelsExpanded && cardState.permittedModelCount > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(260, contentHeight)
                        clip: true
                        readonly property int columns: Math.max(1, Math.floor(width / (168 + Units.spacingS)))
                        cellWidth: width / columns
                        cellHeight: 52 + Units.spacingS
                        model: cardState.permittedModels
                        delegate: OfficialModelPill {}
                        ScrollBar.vertical: ScrollBar {}
                    }
                }
            }

            RowLayout {
                spacing: Units.spacingS
                RowLabel { text: root.t("API Base URL") }
                ProviderTextField {
                    Layout.fillWidth: true
                    text: cardState.hostedBaseUrl
                    readOnly: true
                    enabled: false
                }
            }

            RowLayout {
                visible: cardState.hasActiveKey
                spacing: Units.spacingS
                RowLabel { text: root.t("API Key") }
                ProviderSecretField {
                    objectName: "quorvexKeyField"
                    Layout.fillWidth: true
                    text: root.form.editedQuorvexApiKey
                    placeholder: root.t("Enter API Key")
                    showsKey: root.showApiKey
                    onShowsKeyChanged: root.showApiKey = showsKey
                    onEdited: text => root.form.editedQuorvexApiKey = text
                }
                ProviderActionButton {
                    symbol: "arrow.triangle.2.circlepath"
                    text: root.t("Sync")
                    enabled: !cardState.isSyncing
                    onClicked: cardState.syncProfile()
                }
            }

            RowLayout {
                visible: !cardState.hasActiveKey
                spacing: Units.spacingS
                RowLabel { text: root.t("API Key") }
                SymbolIcon {
                    Layout.preferredWidth: Units.iconS
                    Layout.preferredHeight: Units.iconS
                    name: "key.slash"
                    color: AppAppearance.warningColor
                }
                Text {
                    text: root.t("No API Key yet")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontBody
                }
                Item { Layout.fillWidth: true }
                ProviderActionButton {
                    text: root.t("Generate Key")
                    prominent: true
                    onClicked: Qt.openUrlExternally(cardState.websiteUrl)
                }
                ProviderActionButton {
                    text: root.t("Sync")
                    enabled: !cardState.isSyncing
                    onClicked: cardState.syncProfile()
                }
            }

            RowLayout {
                Item { Layout.fillWidth: true }
                ProviderActionButton {
                    objectName: "quorvexSave"
                    text: root.t("Save")
                    symbol: "checkmark"
                    prominent: true
                    busy: root.form.isPersistingProviderConfiguration
                    enabled: !root.form.isPersistingProviderConfiguration && cardState.hasTrimmedKey
                    onClicked: root.form.startPersistProviderConfiguration(true)
                }
            }
        }
    }

    component RowLabel: Text {
        Layout.preferredWidth: root.labelColumnWidth
        color: AppAppearance.labelColor
        font.pixelSize: Units.fontBody
        elide: Text.ElideRight
    }

    component OfficialModelPill: Item {
        id: pill
        required property string label
        required property string contextWindowText
        required property bool showsImageMark
        required property bool reasoning
        width: modelGrid.cellWidth
        height: modelGrid.cellHeight

        Rectangle {
            anchors.fill: parent
            anchors.rightMargin: Units.spacingS
            anchors.bottomMargin: Units.spacingS
            radius: Units.radiusM
            color: Qt.alpha(AppAppearance.primaryColor, 0.045)
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, 0.08)

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: Units.spacingS
                anchors.rightMargin: Units.spacingS
                anchors.topMargin: Units.spacingXS
                anchors.bottomMargin: Units.spacingXS
                spacing: Units.spacingXXS
                RowLayout {
                    spacing: Units.spacingXS
                    Text {
                        Layout.fillWidth: true
                        text: pill.label
                        color: AppAppearance.labelColor
                        font.pixelSize: Units.fontSmall
                        font.weight: Font.DemiBold
                        elide: Text.ElideMiddle
                    }
                    SymbolIcon {
                        visible: pill.showsImageMark
                        Layout.preferredWidth: Units.iconXS
                        Layout.preferredHeight: Units.iconXS
                        name: "photo"
                        color: AppAppearance.infoColor
                    }
                    SymbolIcon {
                        visible: pill.reasoning
                        Layout.preferredWidth: Units.iconXS
                        Layout.preferredHeight: Units.iconXS
                        name: "brain.head.profile"
                        color: AppAppearance.purpleColor
                    }
                }
                Text {
                    text: qsTr("%1 ctx").arg(pill.contextWindowText)
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
            }
        }
    }
    // qmllint enable unqualified
}
