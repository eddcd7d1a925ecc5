import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem

// A modal question over the window: a title, a message and a row of answer
// buttons at the bottom right. Escape or a click outside closes it.
Dialog {
    id: root

    required property string message
    property alias buttons: buttonRow.data

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    // About 28 em: a readable line for the question.
    width: Math.min(parent ? parent.width - 2 * Units.spacingXL : 0, 28 * Units.fontBody)
    modal: true
    padding: Units.spacingL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Takes the keyboard while open and hands it back to what had it.
    focus: true
    property Item returnFocusTo: null
    onAboutToShow: returnFocusTo = root.contentItem.Window.activeFocusItem
    onClosed: {
        if (returnFocusTo)
            returnFocusTo.forceActiveFocus()
        returnFocusTo = null
    }

    T.Overlay.modal: ModalScrim {}
    background: Rectangle {
        radius: Units.radiusL
        color: AppAppearance.cardBackgroundColor
        border.color: AppAppearance.separatorColor
    }
    // The title inside an item of no width of its own: the wrapped title's
    // natural width in the dialog's implicit width made a binding loop on its
    // implicit height whenever the window was resized.
    header: Item {
        // A question without a title shows only its message.
        implicitHeight: root.title.length > 0 ? titleText.implicitHeight : 0
        Text {
            id: titleText
            visible: root.title.length > 0
            width: parent.width
            padding: Units.spacingL
            bottomPadding: 0
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
    }
    contentItem: Text {
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: Item {
        implicitWidth: buttonRow.implicitWidth + 2 * Units.spacingL
        implicitHeight: buttonRow.implicitHeight + Units.spacingL
        // A layout, so answer buttons of different heights share one centre line.
        RowLayout {
            id: buttonRow
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.rightMargin: Units.spacingL
            spacing: Units.spacingS
        }
    }
}
