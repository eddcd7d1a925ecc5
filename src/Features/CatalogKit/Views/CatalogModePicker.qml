import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// The segmented picker of the three lists, in the order of their modes.
SegmentedPicker {
    id: root

    required property int displayMode

    signal modePicked(int mode)

    titles: [I18n.t("catalog.section.recommend"), I18n.t("catalog.section.all"), I18n.t("catalog.section.installed")]
    currentIndex: root.displayMode
    segmentNamePrefix: "modeSegment_"
    onPicked: index => root.modePicked(index)
}
