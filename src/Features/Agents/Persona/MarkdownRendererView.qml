import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The read-only preview of a persona or workspace file: one element per line,
// as the preview classifier sorts them. A plain Column: the blocks are
// rebuilt whenever the appearance changes, and a layout of Qt 6.4 re-arranged
// in the same pass keeps pointers to the blocks it lost.
Column {
    id: root

    required property string markdown

    spacing: Units.spacingS

    Repeater {
        model: MarkdownPreviewListModel {
            markdown: root.markdown
            codeBackground: Qt.alpha(AppAppearance.primaryColor, 0.06)
        }
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.EmptyText
                Text {
                    width: parent ? parent.width : 0
                    text: I18n.t("common.empty.parenthesized")
                    font.pixelSize: Units.fontBody
                    font.italic: true
                    color: AppAppearance.secondaryLabelColor
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Spacer
                Item { height: Units.spacingXS }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Heading1
                StyledLine {
                    topPadding: Units.spacingXS
                    font.pixelSize: Units.fontTitle2
                    font.bold: true
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Heading2
                StyledLine {
                    topPadding: Units.spacingXXS
                    font.pixelSize: Units.fontTitle3
                    font.weight: Font.DemiBold
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Heading3
                StyledLine {
                    topPadding: Units.spacingXXS
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Rule
                Item {
                    width: parent ? parent.width : 0
                    height: 1 + 2 * Units.spacingXS
                    Rectangle {
                        y: Units.spacingXS
                        width: parent.width
                        height: 1
                        color: AppAppearance.separatorColor
                    }
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Bullet
                ItemRow {
                    numbered: false
                    spacing: Units.spacingS
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Numbered
                ItemRow {
                    numbered: true
                    spacing: Units.spacingXS
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Quote
                RowLayout {
                    id: quote
                    required property string content
                    width: parent ? parent.width : 0
                    spacing: 0
                    Rectangle {
                        Layout.fillHeight: true
                        implicitWidth: 3
                        color: Qt.alpha(AppAppearance.accentColor, 0.5)
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: Units.spacingM - Units.spacingXXS
                        Layout.topMargin: Units.spacingXS
                        Layout.bottomMargin: Units.spacingXS
                        text: quote.content
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: Units.fontBody
                        font.italic: true
                        color: AppAppearance.secondaryLabelColor
                    }
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Paragraph
                StyledLine {}
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Code
                Rectangle {
                    id: codeBlock
                    required property string content
                    width: parent ? parent.width : 0
                    implicitHeight: code.implicitHeight + 2 * code.anchors.margins
                    radius: Units.radiusS + Units.spacingXXS
                    color: Qt.alpha(AppAppearance.primaryColor, 0.06)
                    Text {
                        id: code
                        anchors.fill: parent
                        anchors.margins: Units.spacingM - Units.spacingXXS
                        text: codeBlock.content
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        font.family: "monospace"
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.labelColor
                    }
                }
            }
        }
    }

    component StyledLine: Text {
        required property string content
        width: parent ? parent.width : 0
        text: content
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
    }

    component ItemRow: RowLayout {
        id: itemRow
        required property string content
        required property string marker
        required property bool numbered
        x: Units.spacingS
        width: parent ? parent.width - Units.spacingS : 0
        Text {
            Layout.alignment: Qt.AlignTop
            text: itemRow.numbered ? itemRow.marker : "\u2022"
            textFormat: Text.PlainText
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: itemRow.content
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
        }
    }
}
