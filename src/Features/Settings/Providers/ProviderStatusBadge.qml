import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Settings.Providers

// The small status capsule of the provider cards; `text` is already localized.
Rectangle {
    id: badge

    required property string text
    required property int tone // a ProviderStatusBadgeTone.Tone

    readonly property color textColor: {
        switch (tone) {
        case ProviderStatusBadgeTone.Selected: return AppAppearance.infoColor
        case ProviderStatusBadgeTone.Warning: return AppAppearance.warningColor
        default: return AppAppearance.secondaryLabelColor
        }
    }
    readonly property color fillColor: {
        switch (tone) {
        case ProviderStatusBadgeTone.Selected: return Qt.alpha(AppAppearance.infoColor, 0.12)
        case ProviderStatusBadgeTone.Warning: return Qt.alpha(AppAppearance.warningColor, 0.12)
        case ProviderStatusBadgeTone.Configured: return Qt.alpha(AppAppearance.primaryColor, 0.06)
        default: return Qt.alpha(AppAppearance.primaryColor, 0.05)
        }
    }

    implicitWidth: label.implicitWidth + 2 * Units.spacingS
    implicitHeight: label.implicitHeight + 2 * Units.spacingXXS
    radius: height / 2
    color: fillColor

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: badge.textColor
        font.pixelSize: Units.fontCaption
        font.weight: Font.Medium
    }
}
