import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Settings

// The billing page: the hosted plan and each API key's spend against its
// budget, or a request to sign in while there is no membership. Every
// appearance, and a membership that arrives, loads the records anew.
Rectangle {
    id: root

    required property BillingPageViewModel page
    readonly property bool signedIn: root.page.membershipManager !== null

    objectName: "billingTabView"
    color: AppAppearance.windowBackgroundColor

    function loadIfSignedIn() {
        if (root.signedIn)
            root.page.load()
    }

    Component.onCompleted: root.loadIfSignedIn()
    onSignedInChanged: root.loadIfSignedIn()

    Text {
        objectName: "billingLoginRequired"
        visible: !root.signedIn
        anchors.centerIn: parent
        width: parent.width - 2 * Units.spacingL
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: I18n.t("billing.loginRequired")
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }

    SmoothScrollView {
        id: scroller
        visible: root.signedIn
        anchors.fill: parent

        ColumnLayout {
            x: Units.spacingXL
            y: Units.spacingXL
            width: scroller.width - 2 * Units.spacingXL
            spacing: Units.spacingL

            OfficialServiceBillingSection {
                Layout.fillWidth: true
                viewModel: root.page
            }

            Item {
                Layout.preferredHeight: Units.spacingXL
            }
        }
    }

    component OfficialServiceBillingSection: Rectangle {
        id: section
        required property BillingPageViewModel viewModel
        implicitHeight: sectionColumn.implicitHeight + 2 * Units.spacingL
        radius: Units.radiusL
        color: AppAppearance.controlBackgroundColor

        ColumnLayout {
            id: sectionColumn
            anchors.fill: parent
            anchors.margins: Units.spacingL
            spacing: Units.spacingM

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingS

                SymbolIcon {
                    Layout.preferredWidth: Units.iconM
                    Layout.preferredHeight: Units.iconM
                    name: "cloud.fill"
                    color: AppAppearance.labelColor
                }
                Text {
                    text: I18n.t("billing.title", "Zorvath Official Service")
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                }
                Item {
                    Layout.fillWidth: true
                }
                ToolButton {
                    id: refreshButton
                    objectName: "billingRefreshButton"
                    Layout.preferredWidth: Units.controlHeightS
                    Layout.preferredHeight: Units.controlHeightS
                    flat: true
                    focusPolicy: Qt.TabFocus
                    Accessible.name: refreshButton.ToolTip.text
                    Accessible.onPressAction: refreshButton.clicked()
                    Keys.onReturnPressed: refreshButton.clicked()
                    Keys.onEnterPressed: refreshButton.clicked()
                    onClicked: section.viewModel.load()
                    ToolTip.visible: refreshButton.hovered
                    ToolTip.text: I18n.t("billing.refresh", "Refresh Billing")
                    FocusRing { shown: refreshButton.visualFocus }
                    contentItem: SymbolIcon {
                        name: "arrow.clockwise"
                        color: AppAppearance.secondaryLabelColor
                    }
                    background: Rectangle {
                        radius: Units.radiusS
                        color: refreshButton.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
                    }
                }
                SettingsInlineRefreshStatus {
                    isRefreshing: section.viewModel.isLoading
                    text: I18n.t("settings.refreshing", "Refreshing...")
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: section.viewModel.hasPlan
                spacing: Units.spacingM

                PlanBadge {
                    viewModel: section.viewModel
                }
                Text {
                    visible: section.viewModel.expiryText !== ""
                    text: section.viewModel.expiryText
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppAppearance.separatorColor
            }

            Repeater {
                model: section.viewModel.keyCards
                delegate: KeyBillingCard {
                    Layout.fillWidth: true
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                visible: section.viewModel.keyCards.count === 0
                text: I18n.t("billing.empty",
                             "No active API keys. Create one from the membership panel to see billing info here.")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
            }
        }
    }

    component PlanBadge: Rectangle {
        id: badge
        required property BillingPageViewModel viewModel
        readonly property color planColor: badge.viewModel.planBadge === BillingPageViewModel.MaxBadge
            ? AppAppearance.dangerColor
            : badge.viewModel.planBadge === BillingPageViewModel.ProBadge ? AppAppearance.infoColor
                                                               : AppAppearance.secondaryLabelColor
        implicitWidth: badgeText.implicitWidth + 2 * Units.spacingS
        implicitHeight: badgeText.implicitHeight + 6
        radius: 6
        color: Qt.alpha(badge.planColor, 0.15)

        Text {
            id: badgeText
            anchors.centerIn: parent
            text: badge.viewModel.planBadgeText
            color: badge.planColor
            font.pixelSize: Units.fontCaption
            font.weight: Font.DemiBold
        }
    }

    component KeyBillingCard: Rectangle {
        id: card

        required property string keyId
        required property string displayName
        required property string keyChip
        required property string spendText
        required property bool hasBudget
        required property string maxBudgetText
        required property string percentText
        required property int spendStatus
        required property string statusWord
        required property real fillFraction
        required property bool statusBorder
        required property string rpmText
        required property string periodText
        required property string createdText
        required property list<string> models

        readonly property color statusColor: card.spendStatus === KeyBillingListModel.StatusOverBudget
            ? AppAppearance.dangerColor
            : card.spendStatus === KeyBillingListModel.StatusWarning ? AppAppearance.warningColor
                                                                     : AppAppearance.successColor

        objectName: "keyBillingCard_" + card.keyId
        implicitHeight: cardColumn.implicitHeight + 28
        radius: 10
        color: AppAppearance.windowBackgroundColor
        border.width: 1
        border.color: card.statusBorder ? Qt.alpha(card.statusColor, 0.5) : Qt.alpha(AppAppearance.separatorColor, 0.4)

        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                Text {
                    Layout.fillWidth: true
                    text: card.displayName
                    elide: Text.ElideRight
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontBody
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    implicitWidth: chipText.implicitWidth + 12
                    implicitHeight: chipText.implicitHeight + 4
                    radius: Units.radiusS
                    color: Qt.alpha(AppAppearance.separatorColor, 0.3)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: card.keyChip
                        color: AppAppearance.secondaryLabelColor
                        font.pixelSize: Units.fontCaption - 1
                        font.family: "monospace"
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXS
                Text {
                    text: card.spendText
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontTitle3
                    font.family: "monospace"
                    font.bold: true
                }
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    visible: card.hasBudget
                    text: card.maxBudgetText
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                    font.family: "monospace"
                }
                Text {
                    visible: card.hasBudget
                    text: card.percentText
                    color: card.statusColor
                    font.pixelSize: Units.fontCaption
                    font.family: "monospace"
                }
                Item {
                    Layout.fillWidth: true
                }
                Rectangle {
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: card.statusColor
                }
                Text {
                    text: I18n.t(card.statusWord, card.statusWord)
                    color: card.statusColor
                    font.pixelSize: Units.fontCaption
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 5
                Layout.preferredHeight: 6
                visible: card.hasBudget
                radius: Units.radiusS
                color: Qt.alpha(AppAppearance.separatorColor, 0.4)
                Rectangle {
                    width: parent.width * card.fillFraction
                    height: parent.height
                    radius: Units.radiusS
                    color: card.statusColor
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.bottomMargin: Units.spacingS
                Layout.preferredHeight: 1
                color: AppAppearance.separatorColor
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXL
                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 6
                    DetailRow {
                        icon: "speedometer"
                        label: I18n.t("billing.rpm", "RPM")
                        value: card.rpmText
                    }
                    DetailRow {
                        visible: card.periodText !== ""
                        icon: "arrow.trianglehead.2.clockwise"
                        label: I18n.t("billing.period", "Period")
                        value: card.periodText
                    }
                }
                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 50
                    color: AppAppearance.separatorColor
                }
                DetailRow {
                    Layout.alignment: Qt.AlignTop
                    visible: card.createdText !== ""
                    icon: "calendar.badge.plus"
                    label: I18n.t("billing.created", "Created")
                    value: card.createdText
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.bottomMargin: Units.spacingS
                Layout.preferredHeight: 1
                visible: card.models.length > 0
                color: AppAppearance.separatorColor
            }

            Text {
                visible: card.models.length > 0
                text: I18n.t("billing.models", "Models").toUpperCase()
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption - 1
            }

            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 5
                visible: card.models.length > 0
                spacing: Units.spacingXS
                Repeater {
                    model: card.models
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        implicitWidth: modelText.implicitWidth + 12
                        implicitHeight: modelText.implicitHeight + 4
                        width: implicitWidth
                        height: implicitHeight
                        radius: Units.radiusS
                        color: Qt.alpha(AppAppearance.accentColor, 0.1)
                        Text {
                            id: modelText
                            anchors.centerIn: parent
                            text: chip.modelData
                            color: AppAppearance.accentTextColor
                            font.pixelSize: Units.fontCaption - 1
                            font.family: "monospace"
                        }
                    }
                }
            }
        }
    }

    component DetailRow: RowLayout {
        id: detailRow
        required property string icon
        required property string label
        required property string value
        spacing: Units.spacingXS

        SymbolIcon {
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            name: detailRow.icon
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            text: detailRow.label
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontCaption
        }
        Text {
            text: detailRow.value
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontCaption
            font.weight: Font.Medium
        }
    }
}
