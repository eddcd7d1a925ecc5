import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// One custom provider: title, readiness, base URL and model count, with a
// two-step delete and the chevron. A tap elsewhere on the card is the primary tap.
Rectangle {
    id: card

    required property string providerKey
    required property string title
    required property string baseUrl
    required property int modelCount
    required property bool isConfigured
    required property bool isHighlighted
    required property bool isExpanded
    required property bool isDeleteArmed

    signal primaryTap()
    signal toggleExpansion()
    signal deleteTap()

    objectName: "customProviderCard_" + providerKey
    implicitHeight: row.implicitHeight + 2 * Units.spacingM
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    border.width: isHighlighted ? 2 : 1
    border.color: isHighlighted ? Qt.alpha(AppAppearance.infoColor, 0.55) : Qt.alpha(AppAppearance.primaryColor, 0.08)

    // Below the content, so the card's own buttons and fields keep their clicks.
    // It does what the chevron does, which is the card's named control.
    MouseArea {
        objectName: "cardTapArea"
        anchors.fill: parent
        z: -1
        Accessible.ignored: true
        onClicked: card.primaryTap()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.spacingL
        anchors.rightMargin: Units.spacingL
        spacing: Units.spacingM

        SymbolIcon {
            Layout.preferredWidth: Units.iconM
            Layout.preferredHeight: Units.iconM
            name: "key"
            color: card.isHighlighted ? AppAppearance.infoColor : AppAppearance.secondaryLabelColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingXXS

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingS
                Text {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: card.title
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontBodyLarge
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                ProviderStatusBadge {
                    objectName: "statusBadge"
                    text: card.isConfigured ? I18n.t("Configured", "Configured")
                                            : I18n.t("settings.provider.custom.needsSetup", "settings.provider.custom.needsSetup")
                    tone: card.isConfigured ? ProviderStatusBadgeTone.Configured : ProviderStatusBadgeTone.Warning
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingS
                Text {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: card.baseUrl
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                    elide: Text.ElideMiddle
                }
                Text {
                    visible: card.modelCount > 0
                    text: qsTr("•")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
                Text {
                    visible: card.modelCount > 0
                    text: I18n.formatCount("%lld models", "%lld models", card.modelCount)
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
                Item { Layout.fillWidth: true }
            }
        }
        ProviderIconButton {
            objectName: "deleteButton"
            symbol: card.isDeleteArmed ? "trash.fill" : "trash"
            symbolColor: card.isDeleteArmed ? AppAppearance.dangerColor : AppAppearance.secondaryLabelColor
            fillColor: card.isDeleteArmed ? Qt.alpha(AppAppearance.dangerColor, 0.14) : "transparent"
            tooltip: card.isDeleteArmed
                     ? I18n.t("settings.provider.custom.confirmDelete", "settings.provider.custom.confirmDelete")
                     : I18n.t("Delete Provider", "Delete Provider")
            onClicked: card.deleteTap()
        }
        ProviderIconButton {
            objectName: "chevronButton"
            symbol: card.isExpanded ? "chevron.up" : "chevron.down"
            tooltip: card.isExpanded ? I18n.t("Collapse", "Collapse") : I18n.t("Expand", "Expand")
            onClicked: card.toggleExpansion()
        }
    }
}
