import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// The user's own providers: one card per registry entry, at most one expanded
// with its editor below it, a two-step delete and the add sheet.
ColumnLayout {
    id: root

    required property ProviderSettingsForm form
    readonly property CustomProviderListState listState: providerListState

    objectName: "customProviderListSection"
    spacing: Units.spacingS

    CustomProviderListState {
        id: providerListState
        form: root.form
    }
    readonly property CustomProviderListModel providers: CustomProviderListModel {
        form: root.form
    }
    AddCustomProviderSheet {
        id: addSheet
        form: root.form
        listState: providerListState
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        Text {
            text: I18n.t("Custom Providers", "Custom Providers")
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontBodyLarge
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        ProviderActionButton {
            objectName: "addProviderButton"
            symbol: "plus"
            text: I18n.t("Add Provider", "Add Provider")
            prominent: true
            onClicked: {
                providerListState.disarmDelete()
                addSheet.open()
            }
        }
    }

    EmptyCustomProvidersView {
        objectName: "emptyCustomProviders"
        visible: providerRepeater.count === 0
        Layout.fillWidth: true
    }

    // qmllint disable unqualified
    // The delegate reads the list's state through its id (see docs/ui-patterns.md).
    Repeater {
        id: providerRepeater
        model: root.providers
        delegate: ColumnLayout {
            id: entry
            required property string providerKey
            required property string title
            required property string baseUrl
            required property int modelCount
            required property bool isConfigured
            readonly property bool expanded: providerListState.expandedProviderKey === providerKey
            Layout.fillWidth: true
            spacing: Units.spacingM

            CustomProviderCard {
                Layout.fillWidth: true
                providerKey: entry.providerKey
                title: entry.title
                baseUrl: entry.baseUrl
                modelCount: entry.modelCount
                isConfigured: entry.isConfigured
                isHighlighted: entry.expanded
                isExpanded: entry.expanded
                isDeleteArmed: providerListState.pendingDeleteProviderKey === entry.providerKey
                onPrimaryTap: providerListState.activateProviderCard(entry.providerKey)
                onToggleExpansion: providerListState.activateProviderCard(entry.providerKey)
                onDeleteTap: providerListState.confirmOrArmProviderDelete(entry.providerKey)
            }
            // The editor is made on expansion and dropped on collapse, with its unsaved draft.
            SettingsCollapsibleContent {
                Layout.fillWidth: true
                Layout.topMargin: 2
                isExpanded: entry.expanded
                spacing: 0
                Loader {
                    width: parent.width
                    active: entry.expanded
                    sourceComponent: CustomProviderDetailsSection {
                        form: root.form
                        providerKey: entry.providerKey
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
