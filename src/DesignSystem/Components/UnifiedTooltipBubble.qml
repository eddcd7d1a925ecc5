import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// The tooltip body: title, optional detail line and shortcut badge, on white
// in both appearances.
Rectangle {
    id: bubble

    property var content: ({ "title": "" })
    readonly property bool hasDetail: content.detail !== undefined && content.detail !== null
    readonly property bool showsDetail: hasDetail && content.detail !== ""
    readonly property bool showsShortcut: content.shortcut !== undefined && content.shortcut !== null
                                          && content.shortcut !== ""
    readonly property real verticalPadding: hasDetail ? 7 : 5

    // Summed from the texts, which measure at once: the presenter reads the
    // size right after setting the content, before any layout has run.
    readonly property real textWidth: Math.max(titleText.implicitWidth, showsDetail ? detailText.implicitWidth : 0)
    readonly property real textHeight: titleText.implicitHeight + (showsDetail ? 2 + detailText.implicitHeight : 0)
    implicitWidth: textWidth + (showsShortcut ? row.spacing + badge.implicitWidth : 0) + 18
    implicitHeight: Math.max(textHeight, showsShortcut ? badge.implicitHeight : 0) + 2 * verticalPadding
    radius: Units.radiusM + Units.spacingXXS
    color: AppAppearance.fixedWhite(1)
    border.color: AppAppearance.fixedBlack(0.08)
    border.width: 0.8
    enabled: false

    RowLayout {
        id: row
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        ColumnLayout {
            spacing: 2
            Text {
                id: titleText
                text: bubble.content.title ?? ""
                font.pixelSize: Units.fontBody
                color: AppAppearance.fixedBlack(0.86)
                wrapMode: Text.NoWrap
            }
            Text {
                id: detailText
                visible: bubble.showsDetail
                text: bubble.showsDetail ? bubble.content.detail : ""
                font.pixelSize: Units.fontCaption
                color: AppAppearance.fixedBlack(0.58)
                wrapMode: Text.NoWrap
            }
        }

        KeyboardShortcutBadge {
            id: badge
            visible: bubble.showsShortcut
            shortcut: bubble.showsShortcut ? bubble.content.shortcut : ""
        }
    }
}
