import QtQuick
import Zorvath.Features.Settings

// A read-only summary row: it does not react to clicks.
Item {
    id: root

    required property string title
    required property string systemImage
    required property string trailingSummary
    property bool hasMeter: false
    property real meterValue: 0
    property bool showsTrailingChevron: false
    property int role: SettingsShortcutRowRole.Normal

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 12
    Accessible.name: root.title + " " + root.trailingSummary

    SettingsShortcutRowContent {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        title: root.title
        systemImage: root.systemImage
        trailingSummary: root.trailingSummary
        hasMeter: root.hasMeter
        meterValue: root.meterValue
        showsTrailingChevron: root.showsTrailingChevron
        role: root.role
    }
}
