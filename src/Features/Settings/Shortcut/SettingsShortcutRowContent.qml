import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings

// One row of the shortcut menu: icon, title, and at the right an optional
// meter, an optional summary and the chevron's reserved place.
RowLayout {
    id: root

    required property string title
    required property string systemImage
    property string trailingSummary: ""
    property bool hasMeter: false
    property real meterValue: 0
    property bool showsTrailingChevron: false
    property int role: SettingsShortcutRowRole.Normal
    readonly property SettingsShortcutColors colors: SettingsShortcutColors {}
    readonly property color foreground: root.role === SettingsShortcutRowRole.Destructive ? root.colors.destructive
                                                                                        : root.colors.primaryText

    spacing: 10

    SymbolIcon {
        Layout.preferredWidth: 15
        Layout.preferredHeight: 15
        name: root.systemImage
        color: root.foreground
    }
    Text {
        text: root.title
        color: root.foreground
        font.pixelSize: Units.fontBody
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.fillWidth: !summary.visible
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 10
    }
    SettingsShortcutInlineMeterView {
        visible: root.hasMeter
        value: root.meterValue
    }
    Text {
        id: summary
        objectName: "trailingSummary"
        visible: root.trailingSummary.length > 0
        text: root.trailingSummary
        color: root.colors.secondaryText
        font.pixelSize: 11
        font.weight: Font.Medium
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        maximumLineCount: 1
        elide: Text.ElideRight
        Layout.maximumWidth: 130
    }
    SymbolIcon {
        Layout.preferredWidth: 10
        Layout.preferredHeight: 10
        name: "chevron.right"
        color: root.colors.tertiaryText
        opacity: root.showsTrailingChevron ? 1 : 0
    }
}
