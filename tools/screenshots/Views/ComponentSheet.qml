import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The design system's shared components on one page, in the states views use
// them in. Shown over the window by the screenshot run only.
Rectangle {
    id: sheet

    anchors.fill: parent
    color: AppAppearance.windowBackgroundColor

    // Shown again while the layout settles, so it follows its target; the
    // presenter leaves an unchanged tooltip alone. Presented as a hover does,
    // so the anchor makes its id first.
    Timer {
        interval: Units.durationFast
        running: true
        repeat: true
        onTriggered: tooltipAnchor.present()
    }

    component SheetSection: Rectangle {
        id: section

        property string title
        default property alias content: body.data

        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: Units.radiusL
        color: AppAppearance.cardBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Units.spacingL
            spacing: Units.spacingM

            Label {
                text: section.title
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.secondaryLabelColor
            }
            Item {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingXXL
        spacing: Units.spacingXL

        Label {
            text: I18n.t("componentSheet.title", "Components")
            font.pixelSize: Units.fontLargeTitle
            font.weight: Font.Bold
            color: AppAppearance.labelColor
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 2
            rowSpacing: Units.spacingL
            columnSpacing: Units.spacingL

            SheetSection {
                title: I18n.t("componentSheet.tooltip", "Tooltip")
                Button {
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    text: I18n.t("componentSheet.tooltip.target", "Restart")

                    UnifiedTooltipAnchor {
                        id: tooltipAnchor
                        anchors.fill: parent
                        title: I18n.t("componentSheet.tooltip.title", "Restart the gateway")
                        detail: I18n.t("componentSheet.tooltip.detail", "Stops the service and starts it again")
                        shortcut: "Ctrl+R"
                    }
                }
            }

            SheetSection {
                title: I18n.t("componentSheet.searchField", "Search field")
                Column {
                    spacing: Units.spacingM
                    UnifiedSearchField {
                        width: Units.spacingXXL * 10
                        placeholder: I18n.t("componentSheet.search.placeholder", "Search skills")
                    }
                    UnifiedSearchField {
                        width: Units.spacingXXL * 10
                        placeholder: I18n.t("componentSheet.search.placeholder", "Search skills")
                        text: I18n.t("componentSheet.search.sample", "weather")
                    }
                }
            }

            SheetSection {
                title: I18n.t("componentSheet.actionButtons", "Action buttons")
                Flow {
                    width: parent.width
                    spacing: Units.spacingM
                    CatalogActionButton {
                        title: I18n.t("componentSheet.action.install", "Install")
                        systemImage: "arrow.down.circle"
                    }
                    CatalogActionButton {
                        loadingTitle: I18n.t("componentSheet.action.installing", "Installing")
                        buttonState: CatalogActionButtonStyle.Loading
                    }
                    CatalogActionButton {
                        completedTitle: I18n.t("componentSheet.action.installed", "Installed")
                        completedSystemImage: "checkmark.circle"
                        buttonState: CatalogActionButtonStyle.Completed
                    }
                    CatalogActionButton {
                        title: I18n.t("componentSheet.action.update", "Update")
                        systemImage: "arrow.clockwise.circle"
                        tone: CatalogActionButtonStyle.Neutral
                    }
                    CatalogActionButton {
                        title: I18n.t("componentSheet.action.remove", "Remove")
                        systemImage: "trash"
                        tone: CatalogActionButtonStyle.Destructive
                    }
                    CatalogActionButton {
                        title: I18n.t("componentSheet.action.install", "Install")
                        systemImage: "arrow.down.circle"
                        buttonState: CatalogActionButtonStyle.Disabled
                    }
                }
            }

            SheetSection {
                title: I18n.t("componentSheet.shimmer", "Shimmering status text")
                ShimmeringStatusText {
                    text: I18n.t("componentSheet.shimmer.sample", "Thinking…")
                    font.pixelSize: Units.fontTitle3
                    foregroundStyle: AppAppearance.secondaryLabelColor
                }
            }

            SheetSection {
                Layout.columnSpan: 2
                title: I18n.t("componentSheet.modalOverlay", "Modal overlay")

                // A small stand-in page under the overlay, so the scrim has something to dim.
                Rectangle {
                    anchors.fill: parent
                    clip: true
                    radius: Units.radiusM
                    color: AppAppearance.windowBackgroundColor

                    Label {
                        anchors.centerIn: parent
                        text: I18n.t("componentSheet.title", "Components")
                        font.pixelSize: Units.fontLargeTitle
                        color: AppAppearance.tertiaryLabelColor
                    }

                    DashboardModalOverlay {
                        Rectangle {
                            implicitWidth: dialog.implicitWidth + 2 * Units.spacingXL
                            implicitHeight: dialog.implicitHeight + 2 * Units.spacingXL
                            width: implicitWidth
                            height: implicitHeight
                            radius: Units.radiusXL
                            color: AppAppearance.cardBackgroundColor

                            ColumnLayout {
                                id: dialog
                                anchors.centerIn: parent
                                spacing: Units.spacingM

                                Label {
                                    text: I18n.t("componentSheet.modal.title", "Delete this agent?")
                                    font.pixelSize: Units.fontTitle3
                                    font.weight: Font.DemiBold
                                    color: AppAppearance.labelColor
                                }
                                Label {
                                    text: I18n.t("componentSheet.modal.message", "Its chats and workspace are removed too.")
                                    font.pixelSize: Units.fontBody
                                    color: AppAppearance.secondaryLabelColor
                                }
                                RowLayout {
                                    Layout.alignment: Qt.AlignRight
                                    spacing: Units.spacingS
                                    Button { text: I18n.t("common.action.cancel", "Cancel") }
                                    // A destructive action fills with the danger colour, never the accent.
                                    Button {
                                        objectName: "destructiveDeleteButton"
                                        text: I18n.t("componentSheet.action.delete", "Delete")
                                        highlighted: true
                                        palette.dark: AppAppearance.dangerColor
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
