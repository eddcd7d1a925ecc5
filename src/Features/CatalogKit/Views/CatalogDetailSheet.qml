import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit
import Zorvath.Features.Markdown
import Zorvath.Localization

// An entry's card: its name and status chips, the kind's actions and the
// close button, a summary and the documentation, its web links opened in the
// browser.
Item {
    id: root

    required property CatalogDetailCardViewModel detailCard
    // Whether the documentation's pictures show; without, a picture shows as its text.
    property bool showsPictures: true
    // The action pills before the close button; only the visible ones take room.
    default property alias actions: actionSlot.data

    implicitWidth: 640
    implicitHeight: content.implicitHeight + 2 * 28

    Column {
        id: content
        x: 28
        y: 28
        width: root.width - 2 * 28

        Item {
            width: parent.width
            implicitHeight: Math.max(titles.implicitHeight, controls.implicitHeight) + Units.spacingL
            height: implicitHeight

            Column {
                id: titles
                width: parent.width - controls.width - Units.spacingL
                spacing: 10

                Text {
                    objectName: "detailTitle"
                    width: parent.width
                    text: root.detailCard.displayName
                    font.pixelSize: Units.fontTitle
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: Units.spacingS
                    Repeater {
                        objectName: "detailChips"
                        model: root.detailCard.chips
                        delegate: DetailChip {
                            required property string modelData
                            title: modelData
                        }
                    }
                }
            }
            Row {
                id: controls
                anchors.right: parent.right
                spacing: Units.spacingS

                Row {
                    id: actionSlot
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Units.spacingS
                }
                AbstractButton {
                    objectName: "detailCloseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: Units.controlHeightS
                    implicitHeight: Units.controlHeightS
                    onClicked: root.detailCard.close()
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            name: "xmark"
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    background: null
                    UnifiedTooltipAnchor {
                        anchors.fill: parent
                        title: I18n.t("catalog.action.close")
                    }
                }
            }
        }

        TextEdit {
            objectName: "detailSummary"
            width: parent.width
            bottomPadding: 20
            text: root.detailCard.summary
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: Units.fontHeadline + 1
            color: AppAppearance.secondaryLabelColor
            selectionColor: AppAppearance.selectionBackgroundColor
            selectedTextColor: AppAppearance.labelColor
        }
        Text {
            bottomPadding: Units.spacingS
            text: I18n.t("catalog.detail.description")
            font.pixelSize: Units.fontSmall
            font.weight: Font.DemiBold
            color: AppAppearance.secondaryLabelColor
        }
        Rectangle {
            objectName: "documentationBox"
            width: parent.width
            height: 344
            radius: Units.radiusXL
            color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.38)
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, 0.1)
            clip: true

            Flickable {
                id: documentationScroll
                anchors.fill: parent
                contentHeight: documentation.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                TextEdit {
                    id: documentation
                    objectName: "documentationText"
                    width: documentationScroll.width
                    leftPadding: 34
                    rightPadding: 34
                    topPadding: 28
                    bottomPadding: 28
                    // Relative links and images resolve against nothing.
                    baseUrl: "about:blank"
                    textFormat: TextEdit.RichText
                    text: root.showsPictures
                          ? MarkdownDocumentFormat.html(root.detailCard.documentation, AppAppearance.controlFillColor,
                                                        AppAppearance.tertiaryLabelColor, AppAppearance.infoColor,
                                                        AppAppearance.separatorColor)
                          : MarkdownDocumentFormat.htmlWithoutPictures(root.detailCard.documentation,
                                                                       AppAppearance.controlFillColor,
                                                                       AppAppearance.tertiaryLabelColor,
                                                                       AppAppearance.infoColor,
                                                                       AppAppearance.separatorColor)
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                    selectionColor: AppAppearance.selectionBackgroundColor
                    selectedTextColor: AppAppearance.labelColor
                    onLinkActivated: link => {
                        const target = MarkdownDocumentFormat.externalLink(link)
                        if (target !== "")
                            Qt.openUrlExternally(target)
                    }
                }
            }
        }
    }
}
