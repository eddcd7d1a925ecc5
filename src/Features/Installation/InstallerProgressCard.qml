import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A running installation: its heading, the per cent done (whole numbers,
// never rounded up), a thick progress bar and, when given, the status line.
WizardCard {
    id: root

    required property string title
    required property real progress
    property string status: ""

    readonly property real shownProgress: isFinite(progress) ? Math.max(0, Math.min(1, progress)) : 0
    readonly property string percentText: Math.floor(shownProgress * 100) + "%"

    padding: Units.spacingXL
    spacing: Units.spacingM

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        SymbolIcon {
            Layout.preferredWidth: Units.iconM
            Layout.preferredHeight: Units.iconM
            name: "arrow.down.circle.fill"
            color: AppAppearance.accentColor
        }
        Label {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
        }
        Label {
            objectName: "percent"
            text: root.percentText
            font.family: "monospace"
            font.pixelSize: Units.fontTitle3
            font.weight: Font.DemiBold
            color: AppAppearance.accentColor
        }
    }
    Rectangle {
        objectName: "track"
        Layout.fillWidth: true
        Layout.preferredHeight: Units.spacingS - Units.spacingXXS
        radius: height / 2
        color: AppAppearance.separatorColor

        Rectangle {
            objectName: "fill"
            height: parent.height
            width: parent.width * root.shownProgress
            radius: height / 2
            color: AppAppearance.accentColor
            Behavior on width { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }
        }
    }
    RowLayout {
        visible: root.status !== ""
        Layout.fillWidth: true
        Layout.topMargin: Units.spacingXS
        spacing: Units.spacingS
        SymbolIcon {
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            name: "info.circle"
            color: AppAppearance.secondaryLabelColor
        }
        Label {
            objectName: "status"
            Layout.fillWidth: true
            text: root.status
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
        }
    }
}
