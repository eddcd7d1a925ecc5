import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// One chat of a sidebar list: status dot, title and message count, and on the
// right its age or, under the pointer, the pin and delete buttons. Deleting
// takes two clicks: the first arms the red trash, the second deletes.
RowLayout {
    id: row

    required property string title
    required property int messageCount
    required property bool isPinned
    required property string ageText
    required property bool isActive
    required property bool isExecuting
    required property bool isUnread
    required property bool isHovering
    required property bool isDeleteConfirming

    readonly property bool showsButtons: isHovering || isDeleteConfirming
    // The pin and delete buttons are made the first time the row shows them,
    // then kept, so a list builds none for the rows nobody points at.
    property bool buttonsWanted: false
    onShowsButtonsChanged: if (showsButtons) buttonsWanted = true

    signal pinToggled()
    signal deleteIntent()
    signal deleteConfirmed()

    implicitHeight: Units.controlHeightL
    spacing: 0

    Item { implicitWidth: Units.spacingXS }
    SessionBulletDot {
        isActive: row.isActive
        isExecuting: row.isExecuting
        isUnread: row.isUnread
    }
    Item { implicitWidth: Units.spacingS }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1

        Text {
            objectName: "sessionTitle"
            Layout.fillWidth: true
            text: row.title.length > 0 ? row.title : I18n.t("dashboard.session.newChat")
            font.pixelSize: Units.fontBody
            font.weight: row.isActive ? Font.Medium : Font.Normal
            color: AppAppearance.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "sessionMeta"
            Layout.fillWidth: true
            text: I18n.formatCount("dashboard.session.row.messageCount", undefined, row.messageCount)
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        Layout.preferredWidth: 42 + Units.spacingS
        Layout.fillHeight: true

        Text {
            objectName: "sessionAge"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: row.ageText
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            opacity: row.showsButtons ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: Units.durationFast } }
        }
        // The buttons read this row; the linter of Qt 6.4 flags that unless
        // the component is bound, and its Loader cannot load bound components.
        // qmllint disable unqualified
        Loader {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            active: row.buttonsWanted || row.showsButtons
            opacity: row.showsButtons ? 1 : 0
            enabled: row.showsButtons
            Behavior on opacity { NumberAnimation { duration: Units.durationFast } }
            sourceComponent: Row {
                spacing: Units.spacingXXS

                SidebarIconButton {
                    objectName: "pinButton"
                    symbol: row.isPinned ? "pin.fill" : "pin"
                    tooltip: I18n.t(row.isPinned ? "dashboard.session.action.unpin" : "dashboard.session.action.pin")
                    onClicked: row.pinToggled()
                }
                SidebarIconButton {
                    objectName: "deleteButton"
                    symbol: row.isDeleteConfirming ? "trash.fill" : "trash"
                    tint: row.isDeleteConfirming ? AppAppearance.dangerColor : AppAppearance.secondaryLabelColor
                    tooltip: I18n.t(row.isDeleteConfirming ? "dashboard.session.action.confirmDelete" : "common.action.delete")
                    onClicked: row.isDeleteConfirming ? row.deleteConfirmed() : row.deleteIntent()
                }
            }
        }
        // qmllint enable unqualified
    }
}
