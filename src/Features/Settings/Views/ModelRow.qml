import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// One model of the core's list: its icon, id and role badges, its facts, and
// the buttons that make it the default or image model or add it to a
// fallback chain. A reached state keeps its button, disabled and renamed.
Item {
    id: root

    required property string modelId
    required property string input
    required property string contextLength
    required property bool isLocal
    required property bool isAuthenticated
    required property bool isDefault
    required property bool supportsImage
    required property bool isImageModel
    required property bool isFallback
    required property bool isImageFallback
    required property string setImageTitleKey
    required property bool setImageDisabled
    required property string imageFallbackTitleKey
    required property bool imageFallbackDisabled
    required property string fallbackTitleKey
    required property bool fallbackDisabled
    required property bool showsSetDefault
    required property bool setDefaultDisabled

    signal setDefault()
    signal setImage()
    signal addFallback()
    signal addImageFallback()

    // The input kinds as the core prints them ("text+image"), each in the app's language.
    readonly property string inputText: root.input.split("+").map(kind => kind === "text"
        ? I18n.t("dashboard.models.input.text")
        : kind === "image" ? I18n.t("dashboard.models.input.image") : kind).join("+")

    readonly property color defaultBlue: AppAppearance.infoColor
    readonly property color imageGreen: AppAppearance.successColor
    readonly property color fallbackOrange: AppAppearance.warningColor
    readonly property color imageFallbackTeal: AppAppearance.tealColor
    readonly property color localPurple: AppAppearance.purpleColor

    objectName: "modelRow"
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.spacingL
        anchors.rightMargin: Units.spacingL
        spacing: Units.spacingM

        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 18
            SymbolIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: root.supportsImage ? "eye" : "cube.box"
                color: root.isDefault ? root.defaultBlue : AppAppearance.secondaryLabelColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: Math.min(implicitWidth, 80)
                    text: root.modelId
                    font.family: "monospace"
                    font.pixelSize: Units.fontBody
                    font.bold: root.isDefault
                    color: AppAppearance.labelColor
                    elide: Text.ElideMiddle
                }
                BadgeView { visible: root.isDefault; text: I18n.t("dashboard.models.badge.default"); color: root.defaultBlue }
                BadgeView { visible: root.isImageModel; text: I18n.t("dashboard.models.badge.image"); color: root.imageGreen }
                BadgeView { visible: root.isFallback; text: I18n.t("dashboard.models.badge.fallback"); color: root.fallbackOrange }
                BadgeView {
                    visible: root.isImageFallback
                    text: I18n.t("dashboard.models.badge.imageFallback")
                    color: root.imageFallbackTeal
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Fact { icon: root.supportsImage ? "photo.on.rectangle" : "doc.text"; text: root.inputText }
                Fact { icon: "arrow.left.and.right"; text: root.contextLength }
                Fact { visible: root.isLocal; icon: "desktopcomputer"; text: I18n.t("dashboard.models.local"); tint: root.localPurple }
                Fact {
                    visible: root.isAuthenticated
                    icon: "checkmark.shield.fill"
                    text: I18n.t("dashboard.models.auth")
                    tint: root.imageGreen
                }
                Item { Layout.fillWidth: true }
            }
        }

        RowLayout {
            spacing: 6
            SettingsButton {
                objectName: "setImageButton"
                visible: root.supportsImage
                small: true
                tinted: true
                tint: root.imageGreen
                text: I18n.t(root.setImageTitleKey)
                enabled: !root.setImageDisabled
                onClicked: root.setImage()
            }
            SettingsButton {
                objectName: "imageFallbackButton"
                visible: root.supportsImage
                small: true
                tinted: true
                tint: root.imageFallbackTeal
                text: I18n.t(root.imageFallbackTitleKey)
                enabled: !root.imageFallbackDisabled
                onClicked: root.addImageFallback()
            }
            SettingsButton {
                objectName: "fallbackButton"
                small: true
                tinted: true
                tint: root.fallbackOrange
                text: I18n.t(root.fallbackTitleKey)
                enabled: !root.fallbackDisabled
                onClicked: root.addFallback()
            }
            SettingsButton {
                objectName: "setDefaultButton"
                visible: root.showsSetDefault
                small: true
                text: I18n.t("dashboard.models.action.setDefault")
                enabled: !root.setDefaultDisabled
                onClicked: root.setDefault()
            }
        }
    }

    component Fact: RowLayout {
        id: fact
        required property string icon
        required property string text
        property color tint: AppAppearance.secondaryLabelColor
        spacing: 3
        SymbolIcon {
            Layout.preferredWidth: Units.fontCaption
            Layout.preferredHeight: Units.fontCaption
            name: fact.icon
            color: fact.tint
        }
        Text {
            text: fact.text
            font.pixelSize: Units.fontCaption
            color: fact.tint
        }
    }
}
