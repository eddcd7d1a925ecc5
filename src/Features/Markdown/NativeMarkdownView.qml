import QtQuick
import Zorvath.DesignSystem

// Shown while the web page loads and measures, so the bubble is never empty.
Text {
    required property string content

    text: content
    textFormat: Text.MarkdownText
    wrapMode: Text.Wrap
    font.pixelSize: Units.fontBody
    color: AppAppearance.labelColor
    linkColor: AppAppearance.accentColor
}
