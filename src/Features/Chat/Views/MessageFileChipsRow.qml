pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The local files an answer refers to, as capsules under it. A click hands
// the file to whoever handles `open` (the chat previews it in its inspector),
// or else to the desktop's application for it; the menu opens it there,
// reveals it or copies its path. A file the desktop would run is only shown
// in the file manager.
Flow {
    id: chipsRow

    required property list<string> paths
    // Whether a click raises `open` rather than going to the desktop.
    property bool opensInApp: false

    signal open(string path)

    function activate(path: string) {
        if (chipsRow.opensInApp)
            chipsRow.open(path)
        else
            rules.openWithSystem(path)
    }

    spacing: Units.spacingXS + Units.spacingXXS

    ChatBubbleRules { id: rules }


    Repeater {
        model: chipsRow.paths

        delegate: Rectangle {
            id: chip

            required property string modelData

            objectName: "fileChip"
            width: Math.min(label.implicitWidth + symbol.width + 5 + 2 * Units.spacingS + 2 * Units.spacingXXS, 260)
            height: label.implicitHeight + 2 * 5
            radius: height / 2
            color: pointer.hovered ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.14 : 0.1) : Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.09 : 0.06)
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.12 : 0.08)
            Accessible.role: Accessible.Button
            // Named by the file, as the chip shows it; the path is its description.
            Accessible.name: rules.fileName(chip.modelData)
            Accessible.description: chip.modelData
            Accessible.onPressAction: rules.openWithSystem(chip.modelData)
            activeFocusOnTab: true
            Keys.onReturnPressed: rules.openWithSystem(chip.modelData)
            Keys.onEnterPressed: rules.openWithSystem(chip.modelData)
            Keys.onSpacePressed: rules.openWithSystem(chip.modelData)
            Keys.onMenuPressed: menu.popup()
            FocusRing { shown: chip.activeFocus; radius: chip.radius + Units.focusRingGap }

            Row {
                anchors.fill: parent
                anchors.leftMargin: Units.spacingS + Units.spacingXXS
                anchors.rightMargin: Units.spacingS + Units.spacingXXS
                spacing: 5
                SymbolIcon {
                    id: symbol
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.fontCaption
                    height: Units.fontCaption
                    name: rules.fileChipIcon(chip.modelData)
                    color: AppAppearance.labelColor
                }
                Label {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - symbol.width - parent.spacing
                    text: rules.fileName(chip.modelData)
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: Units.fontSmall
                    color: AppAppearance.labelColor
                }
            }
            HoverHandler {
                id: pointer
                cursorShape: Qt.PointingHandCursor
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton)
                        menu.popup()
                    else
                        chipsRow.activate(chip.modelData)
                }
            }
            UnifiedTooltipAnchor {
                anchors.fill: parent
                namesItsItem: false
                title: chip.modelData
            }
            FileChipMenu {
                id: menu
                path: chip.modelData
            }
        }
    }
}
