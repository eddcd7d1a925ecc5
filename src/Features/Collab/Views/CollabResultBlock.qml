import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Markdown
import Zorvath.Localization

// The collaboration's final summary, the commander's Markdown rendered, selectable.
CollabBlock {
    id: root

    required property string result

    tint: AppAppearance.successColor
    fillOpacity: 0.08

    Row {
        spacing: Units.spacingS
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconS
            height: Units.iconS
            name: "doc.text.fill"
            color: AppAppearance.successColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("collab.final.summary")
            font.pixelSize: Units.fontSmall
            font.bold: true
            color: AppAppearance.labelColor
        }
    }

    TextEdit {
        objectName: "resultText"
        width: parent.width
        // Relative links and images resolve against nothing.
        baseUrl: "about:blank"
        textFormat: TextEdit.RichText
        text: MarkdownDocumentFormat.html(root.result, AppAppearance.controlFillColor, AppAppearance.tertiaryLabelColor,
                                          AppAppearance.infoColor, AppAppearance.separatorColor)
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
        selectionColor: AppAppearance.selectionBackgroundColor
        selectedTextColor: AppAppearance.labelColor
    }
}
