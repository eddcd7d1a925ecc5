pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// The two fallback chains as wrapping rows of removable tags, each chain only
// when it has entries.
Rectangle {
    id: root

    required property list<string> fallbacks
    required property list<string> imageFallbacks
    required property bool isPerformingAction

    signal removeFallback(string modelId)
    signal removeImageFallback(string modelId)

    implicitHeight: column.implicitHeight + 2 * Units.spacingL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: 10

        ChainSection {
            visible: root.fallbacks.length > 0
            heading: I18n.t("dashboard.models.fallbackModels")
            modelIds: root.fallbacks
            tagColor: AppAppearance.warningColor
            onRemove: modelId => root.removeFallback(modelId)
        }
        ChainSection {
            visible: root.imageFallbacks.length > 0
            heading: I18n.t("dashboard.models.imageFallbackModels")
            modelIds: root.imageFallbacks
            tagColor: AppAppearance.successColor
            onRemove: modelId => root.removeImageFallback(modelId)
        }
    }

    component ChainSection: ColumnLayout {
        id: section
        required property string heading
        required property list<string> modelIds
        required property color tagColor
        signal remove(string modelId)
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: section.heading
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
            color: AppAppearance.labelColor
        }
        FlowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            spacing: 6
            Repeater {
                model: section.modelIds
                delegate: FallbackTag {
                    required property string modelData
                    modelId: modelData
                    color: section.tagColor
                    isPerformingAction: root.isPerformingAction
                    onRemove: section.remove(modelData)
                }
            }
        }
    }
}
