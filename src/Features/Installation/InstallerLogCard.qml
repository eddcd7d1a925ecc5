import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// An installer's log: selectable, monospaced, and kept scrolled to its
// newest line; a busy mark while the installer works.
WizardCard {
    id: root

    required property string log
    required property bool busy

    spacing: Units.spacingM

    function scrollToEnd() {
        const flick = logScroller.flickable
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }

    onLogChanged: follow.restart()

    // Scrolls once the new text is laid out.
    Timer {
        id: follow
        interval: 0
        onTriggered: root.scrollToEnd()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingS
        SymbolIcon {
            Layout.preferredWidth: Units.iconM
            Layout.preferredHeight: Units.iconM
            name: "doc.text.fill"
            color: AppAppearance.infoColor
        }
        Label {
            text: I18n.t("install.shared.log")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            objectName: "busyMark"
            visible: root.busy
            spacing: Units.spacingXS + Units.spacingXXS
            BusyIndicator {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                running: root.busy
            }
            Label {
                text: I18n.t("catalog.action.installing")
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: WizardMetrics.logHeight
        radius: Units.radiusM
        color: AppAppearance.windowBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor
        clip: true

        SmoothScrollView {
            id: logScroller
            anchors.fill: parent
            anchors.margins: 1

            TextEdit {
                objectName: "logText"
                width: logScroller.width
                padding: Units.spacingS
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: root.log
                font.family: "monospace"
                font.pixelSize: Units.fontCaption
                color: AppAppearance.labelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                selectedTextColor: AppAppearance.labelColor
                onHeightChanged: follow.restart()
            }
        }
    }
}
