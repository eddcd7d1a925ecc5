import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Features.Settings.ProviderModels
import Zorvath.Localization

// The core's model status at a glance: default model, image model and the
// two fallback chains as the core prints them.
Rectangle {
    id: root

    required property modelOverview overview

    objectName: "modelOverviewCard"
    implicitHeight: row.implicitHeight + 2 * Units.spacingL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: Units.spacingXL

        OverviewItem {
            icon: "star.fill"
            label: I18n.t("dashboard.models.default")
            value: root.overview.defaultModel
            color: AppAppearance.infoColor
        }
        Divider {}
        OverviewItem {
            objectName: "overviewImageModel"
            icon: "photo"
            label: I18n.t("dashboard.models.imageModel")
            value: root.overview.hasImageModel ? root.overview.imageModel : I18n.t("dashboard.models.notSet")
            color: root.overview.hasImageModel ? AppAppearance.successColor : AppAppearance.secondaryLabelColor
        }
        Divider {}
        OverviewItem {
            icon: "arrow.triangle.branch"
            label: I18n.t("dashboard.models.fallbacks")
            value: root.overview.fallbacks.length > 0 ? root.overview.fallbacks : I18n.t("dashboard.models.none")
            color: root.overview.fallbacks.length > 0 ? AppAppearance.warningColor : AppAppearance.secondaryLabelColor
        }
        Divider {}
        OverviewItem {
            icon: "arrow.triangle.branch"
            label: I18n.t("dashboard.models.imageFallbacks")
            value: root.overview.imageFallbacks.length > 0 ? root.overview.imageFallbacks : I18n.t("dashboard.models.none")
            color: root.overview.imageFallbacks.length > 0 ? AppAppearance.tealColor : AppAppearance.secondaryLabelColor
        }
    }

    component Divider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 40
        color: AppAppearance.separatorColor
    }
}
