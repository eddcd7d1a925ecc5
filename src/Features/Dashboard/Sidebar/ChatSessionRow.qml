import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// One chat of a sidebar list, with the list row's padding: status dot, title
// and message count, and on the right its age or, under the pointer, the pin
// and delete buttons. Deleting takes two clicks: the first arms the red
// trash, the second deletes. Pointing at the row shows `helpText`.
// The parts are placed by hand: a layout would lay each text out at its
// natural width and then again at the width it gives it, and a list builds
// many rows. Give the row its width by a binding, not by anchors: anchors
// apply only after its texts are made, which lays them out once more.
Item {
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
    // Read from the first time the row is pointed at; it may stay empty until then.
    property string helpText

    readonly property bool showsButtons: isHovering || isDeleteConfirming
    // The buttons and the help are made the first time the row shows the
    // buttons, then kept, so a list builds none for the rows nobody points at.
    property bool hoverPartsWanted: false
    onShowsButtonsChanged: if (showsButtons) hoverPartsWanted = true
    // 1 while the buttons show, 0 while the age does; one fade for both.
    property real buttonsShown: showsButtons ? 1 : 0
    Behavior on buttonsShown { NumberAnimation { duration: Units.durationFast } }

    // The texts start after the dot and end where the age column begins.
    readonly property int textX: Units.spacingS + Units.spacingXS + dot.implicitWidth + Units.spacingS
    readonly property int ageColumnWidth: 42 + Units.spacingS + Units.spacingS

    signal pinToggled()
    signal deleteIntent()
    signal deleteConfirmed()

    implicitHeight: titleText.implicitHeight + 1 + metaText.implicitHeight + 2 * Units.spacingXS

    SessionBulletDot {
        id: dot
        x: Units.spacingS + Units.spacingXS
        y: Math.round((row.height - height) / 2)
        isActive: row.isActive
        isExecuting: row.isExecuting
        isUnread: row.isUnread
    }
    Text {
        id: titleText
        objectName: "sessionTitle"
        x: row.textX
        y: Units.spacingXS
        width: Math.max(0, row.width - row.textX - row.ageColumnWidth)
        text: row.title.length > 0 ? row.title : I18n.t("dashboard.session.newChat")
        font.pixelSize: Units.fontBody
        font.weight: row.isActive ? Font.Medium : Font.Normal
        color: AppAppearance.labelColor
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: metaText
        objectName: "sessionMeta"
        x: row.textX
        y: Units.spacingXS + titleText.implicitHeight + 1
        width: titleText.width
        text: I18n.formatCount("dashboard.session.row.messageCount", undefined, row.messageCount)
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "sessionAge"
        anchors.right: parent.right
        anchors.rightMargin: Units.spacingS
        anchors.verticalCenter: parent.verticalCenter
        text: row.ageText
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        opacity: 1 - row.buttonsShown
    }
    // The help lies under the buttons: a button takes the pointer from it,
    // so the button's own help shows instead.
    // The parts read this row; the linter of Qt 6.4 flags that unless the
    // component is bound, and its Loader cannot load bound components.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        // showsButtons first: a row made armed sets hoverPartsWanted while
        // it is first read, which must not be under way here yet.
        active: row.showsButtons || row.hoverPartsWanted
        sourceComponent: Item {
            UnifiedTooltipAnchor {
                objectName: "sessionHelp"
                anchors.fill: parent
                title: row.helpText
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: Units.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS
                opacity: row.buttonsShown
                enabled: row.showsButtons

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
    }
    // qmllint enable unqualified
}
