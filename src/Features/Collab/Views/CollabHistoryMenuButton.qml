pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The chip with the number of earlier collaborations; its menu lists the
// current one (not pickable) and the earlier ones, which it opens.
AbstractButton {
    id: root

    required property CollabPanelViewModel viewModel

    objectName: "historyMenuButton"
    padding: 0
    implicitWidth: chip.implicitWidth
    implicitHeight: chip.implicitHeight
    Accessible.name: tooltip.title
    onClicked: menu.open()

    Rectangle {
        id: chip
        implicitWidth: chipRow.implicitWidth + 2 * (Units.spacingXS + 3)
        implicitHeight: chipRow.implicitHeight + 2 * (Units.spacingXXS + 1)
        radius: height / 2
        color: Qt.alpha(AppAppearance.secondaryLabelColor, root.hovered ? 0.2 : 0.12)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: Units.spacingXXS + 1
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: Units.fontCaption
                height: Units.fontCaption
                name: "clock.arrow.circlepath"
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                objectName: "historyCount"
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel.history.count
                font.pixelSize: Units.fontCaption
                font.weight: Font.Medium
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
    UnifiedTooltipAnchor {
        id: tooltip
        anchors.fill: parent
        title: I18n.formatCount("collab.history.help", undefined, root.viewModel.history.count)
    }

    component Entry: MenuItem {
        id: entry
        required property string symbol
        font.pixelSize: Units.fontCaption
        leftPadding: Units.spacingS
        contentItem: Row {
            spacing: Units.spacingS
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: Units.fontCaption
                height: Units.fontCaption
                name: entry.symbol
                color: entry.enabled ? AppAppearance.secondaryLabelColor : AppAppearance.tertiaryLabelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font: entry.font
                color: entry.enabled ? AppAppearance.labelColor : AppAppearance.tertiaryLabelColor
            }
        }
        background: Rectangle {
            color: entry.highlighted ? AppAppearance.hoverBackgroundColor : "transparent"
            radius: Units.radiusS
        }
    }

    Menu {
        id: menu
        objectName: "historyMenu"
        y: root.height + Units.spacingXS
        background: Rectangle {
            implicitWidth: 260
            radius: Units.radiusM
            color: AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: AppAppearance.separatorColor
        }

        Entry {
            objectName: "currentEntry"
            visible: root.viewModel.hasSession
            height: visible ? implicitHeight : 0
            enabled: false
            symbol: "circle.fill"
            text: root.viewModel.history.currentMenuLabel
        }
        MenuSeparator {
            visible: root.viewModel.hasSession
            height: visible ? implicitHeight : 0
        }
        Instantiator {
            model: root.viewModel.history.rows
            delegate: Entry {
                objectName: "historyEntry"
                required property string sessionId
                required property string menuLabel
                required property bool isUnreadable
                enabled: !isUnreadable
                symbol: isUnreadable ? "exclamationmark.triangle" : "clock"
                text: menuLabel
                onTriggered: root.viewModel.history.switchToSession(sessionId)
            }
            onObjectAdded: (index, object) => menu.insertItem(index + 2, object as MenuItem)
            onObjectRemoved: (index, object) => menu.removeItem(object as MenuItem)
        }
    }
}
