import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The read-only preview of a persona or workspace file: one element per line,
// as the preview classifier sorts them.
ColumnLayout {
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
                    Layout.fillWidth: true
                    text: I18n.t("common.empty.parenthesized")
                    font.pixelSize: Units.fontBody
                    font.italic: true
                    color: AppAppearance.secondaryLabelColor
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Spacer
                Item { implicitHeight: Units.spacingXS }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Heading1
                StyledLine {
                    Layout.topMargin: Units.spacingXS
                    font.pixelSize: Units.fontTitle2
                    font.bold: true
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Heading2
                StyledLine {
                    Layout.topMargin: Units.spacingXXS
                    font.pixelSize: Units.fontTitle3
                    font.weight: Font.DemiBold
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Heading3
                StyledLine {
                    Layout.topMargin: Units.spacingXXS
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                }
            }
            DelegateChoice {
                roleValue: MarkdownPreviewBlockKind.Rule
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: Units.spacingXS
                    Layout.bottomMargin: Units.spacingXS
                    implicitHeight: 1
                    color: AppAppearance.separatorColor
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
                    Layout.fillWidth: true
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
                    Layout.fillWidth: true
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
        Layout.fillWidth: true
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
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingS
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
