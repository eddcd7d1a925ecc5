pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// The interface preferences: language, appearance mode with a live preview of
// the main window, and accent colour. Each control writes its user default
// straight away; applying them is the window's and the language manager's.
SettingsCard {
    id: root

    // Unknown stored texts read as the first mode ("system") and accent ("green").
    readonly property var mode: root.entry(AppAppearance.modes, AppAppearance.appearance)
    readonly property var accent: root.entry(AppAppearance.accents, AppAppearance.accent)
    readonly property bool previewIsDark: root.mode.rawValue === "dark"
                                          || (root.mode.rawValue === "system" && AppAppearance.systemIsDark)

    function entry(list: var, rawValue: string): var {
        for (let i = 0; i < list.length; ++i) {
            if (list[i].rawValue === rawValue)
                return list[i]
        }
        return list[0]
    }

    objectName: "preferencesSettingsCard"
    title: I18n.t("Preferences", "Preferences")
    systemImage: "paintbrush.pointed"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 18

        PreferenceRow {
            title: I18n.t("Language", "Language")
            subtitle: I18n.t("Use your preferred app language.", "Use your preferred app language.")
            AppComboBox {
                id: languagePicker
                objectName: "languagePicker"
                Layout.preferredWidth: 220
                model: LanguageManager.supportedLanguages // qmllint disable type
                textRole: "name"
                valueRole: "id"
                Accessible.name: I18n.t("Language", "Language")
                Component.onCompleted: currentIndex = indexOfValue(LanguageManager.selectedLanguage) // qmllint disable type
                onActivated: LanguageManager.selectedLanguage = currentValue // qmllint disable type
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 14

            PreferenceRow {
                title: I18n.t("Appearance", "Appearance")
                subtitle: I18n.t("Choose a mode and preview how the workspace will feel.",
                                 "Choose a mode and preview how the workspace will feel.")
                Rectangle {
                    objectName: "appearancePicker"
                    Layout.preferredWidth: 330
                    implicitHeight: Units.controlHeightM
                    radius: Units.radiusM
                    color: AppAppearance.controlFillColor
                    border.width: 1
                    border.color: AppAppearance.separatorColor

                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 2
                        spacing: 2
                        Repeater {
                            model: AppAppearance.modes
                            delegate: AbstractButton {
                                id: segment
                                required property var modelData
                                readonly property bool isSelected: root.mode.rawValue === segment.modelData.rawValue
                                objectName: "appearanceSegment_" + segment.modelData.rawValue
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                onClicked: AppAppearance.appearance = segment.modelData.rawValue
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: segment.modelData.label
                                Accessible.checkable: true
                                Accessible.checked: segment.isSelected
                                Accessible.onPressAction: AppAppearance.appearance = segment.modelData.rawValue
                                contentItem: Item {
                                    RowLayout {
                                        anchors.centerIn: parent
                                        spacing: Units.spacingXS
                                        SymbolIcon {
                                            Layout.preferredWidth: Units.iconS
                                            Layout.preferredHeight: Units.iconS
                                            name: segment.modelData.symbol
                                            color: segment.isSelected ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                                        }
                                        Text {
                                            text: segment.modelData.label
                                            font.pixelSize: Units.fontBody
                                            font.weight: segment.isSelected ? Font.DemiBold : Font.Normal
                                            color: segment.isSelected ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                                        }
                                    }
                                }
                                background: Rectangle {
                                    radius: Units.radiusM - 2
                                    color: segment.isSelected ? AppAppearance.cardBackgroundColor : "transparent"
                                    border.width: segment.isSelected ? 1 : 0
                                    border.color: AppAppearance.separatorColor
                                }
                            }
                        }
                    }
                }
            }

            AppearancePreview {
                Layout.fillWidth: true
                modeLabel: root.mode.label
                isDarkLook: root.previewIsDark
                accentColor: root.accent.color
                accentLabel: root.accent.label
            }

            PreferenceRow {
                title: I18n.t("Accent", "Accent")
                subtitle: I18n.t("Applies to controls and selected states.", "Applies to controls and selected states.")
                Row {
                    spacing: Units.spacingS
                    Repeater {
                        model: AppAppearance.accents
                        delegate: AbstractButton {
                            id: swatchButton
                            required property var modelData
                            objectName: "accentSwatch_" + swatchButton.modelData.rawValue
                            implicitWidth: 30
                            implicitHeight: 30
                            onClicked: AppAppearance.accent = swatchButton.modelData.rawValue
                            contentItem: AccentSwatch {
                                accentColor: swatchButton.modelData.color
                                isSelected: root.accent.rawValue === swatchButton.modelData.rawValue
                            }
                            background: null
                            UnifiedTooltipAnchor {
                                anchors.fill: parent
                                title: swatchButton.modelData.label
                            }
                        }
                    }
                }
            }
        }
    }

    component PreferenceRow: RowLayout {
        id: row
        required property string title
        required property string subtitle
        Layout.fillWidth: true
        spacing: 18
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 16
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: Units.fontBody
                font.weight: Font.Medium
                color: AppAppearance.labelColor
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: row.subtitle
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
                wrapMode: Text.WordWrap
            }
        }
    }
}
