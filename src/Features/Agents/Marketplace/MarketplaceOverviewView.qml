pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Localization

// The catalogue by division: a search field over one section per division
// with a grid of cards, or the empty state when nothing matches.
Item {
    id: root

    required property MarketplaceViewModel viewModel

    ColumnLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Units.pageInsetTop
        anchors.bottomMargin: Units.pageInsetBottom
        width: Math.min(root.width - 2 * Units.spacingXL, 1100)
        spacing: Units.spacingL

        UnifiedSearchField {
            id: search
            objectName: "marketplaceSearch"
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            placeholder: I18n.t("agents.search.placeholder")
            cornerRadius: Units.radiusM
            Component.onCompleted: search.text = root.viewModel.searchText
            onTextChanged: root.viewModel.searchText = search.text
        }

        SmoothScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "marketplaceSections"
                width: scroller.width
                spacing: Units.spacingXL
                visible: root.viewModel.sections.count > 0

                Repeater {
                    model: root.viewModel.sections
                    delegate: MarketplaceDivisionSection {
                        width: scroller.width
                        viewModel: root.viewModel
                    }
                }
            }

            ColumnLayout {
                objectName: "marketplaceEmptyState"
                visible: root.viewModel.sections.count === 0
                width: scroller.width
                spacing: Units.spacingM

                SymbolIcon {
                    Layout.topMargin: 60
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    name: "magnifyingglass"
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 60
                    text: I18n.t("agents.empty.noMatching")
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }
}
