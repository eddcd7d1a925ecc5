import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Features.Settings.Providers

// The providers page of the settings window: the intro, the hosted provider
// card and the custom providers.
Rectangle {
    id: root

    required property ProviderSettingsForm form
    required property AuthManager authManager

    objectName: "providerSettingsPage"
    color: AppAppearance.windowBackgroundColor

    SmoothScrollView {
        id: scroller
        anchors.fill: parent

        ColumnLayout {
            x: Units.spacingXL
            y: Units.spacingXL
            width: scroller.width - 2 * Units.spacingXL
            spacing: Units.spacingL

            ProviderSettingsIntro {
                Layout.fillWidth: true
            }
            QuorvexServiceSection {
                Layout.fillWidth: true
                form: root.form
                authManager: root.authManager
            }
            CustomProviderListSection {
                Layout.fillWidth: true
                form: root.form
            }
            Item {
                Layout.preferredHeight: Units.spacingXL
            }
        }
    }
}
