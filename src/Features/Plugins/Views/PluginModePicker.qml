pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Plugins
import Zorvath.Localization

// The segmented picker of the three lists.
Rectangle {
    id: root

    required property int displayMode

    signal modePicked(int mode)

    function title(mode: int): string {
        switch (mode) {
        case PluginDisplayMode.Recommend: return I18n.t("catalog.section.recommend")
        case PluginDisplayMode.All: return I18n.t("catalog.section.all")
        default: return I18n.t("catalog.section.installed")
        }
    }

    objectName: "pluginModePicker"
    implicitWidth: 284
    implicitHeight: Units.controlHeightS + 2 * Units.spacingXXS
    radius: Units.radiusM
    color: AppAppearance.controlFillColor

    RowLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingXXS
        spacing: Units.spacingXXS

        Repeater {
            model: [PluginDisplayMode.Recommend, PluginDisplayMode.All, PluginDisplayMode.Installed]
            delegate: AbstractButton {
                id: segment
                required property int modelData
                readonly property bool isSelected: root.displayMode === segment.modelData
                objectName: "modeSegment_" + segment.modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                onClicked: root.modePicked(segment.modelData)
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: root.title(segment.modelData)
                    font.pixelSize: Units.fontBody
                    font.weight: segment.isSelected ? Font.DemiBold : Font.Normal
                    color: segment.isSelected ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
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
