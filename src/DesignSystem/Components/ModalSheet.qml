import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Localization

// The one modal sheet: a title (and an optional subtitle), a body that
// scrolls when the window is short, and labelled actions in a fixed order,
// Cancel before the confirming action. Cancel sits at the header's end or
// before the confirm in the footer. It lies over the whole window on the one
// scrim; Esc cancels, Tab stays inside, and focus goes back to what had it.
Popup {
    id: sheet

    property string title: ""
    property string subtitle: ""
    property string cancelText: I18n.t("catalog.action.cancel")
    property bool cancelInHeader: false
    property bool cancelEnabled: true
    // No confirm text and no symbol: the sheet has no footer action.
    property string confirmText: ""
    property string confirmSymbol: ""
    property string confirmName: confirmText
    property bool confirmEnabled: true
    property bool confirmBusy: false
    property string confirmObjectName: "confirmButton"
    property bool showsFooter: confirmText.length > 0 || confirmSymbol.length > 0 || !cancelInHeader
    // A tap beside the sheet closes it as Cancel does.
    property bool closesOnTapOutside: false
    // Lines between header, body and footer; inset of each of them.
    property bool showsDividers: true
    property real inset: Units.spacingL
    property real bodySpacing: Units.spacingL
    property real sheetWidth: 480
    property real minimumHeight: 0
    default property alias body: bodyColumn.data
    // Beside the actions, at the footer's leading end (an error line).
    property alias footerLeading: footerLead.data
    readonly property Item cancelButton: cancelInHeader ? headerCancel : footerCancel
    readonly property Item confirmButton: confirm

    // Cancel, Esc or (when allowed) a tap beside the sheet: the owner closes it.
    signal cancelled()
    signal confirmed()

    // The owner's flag: the sheet opens and closes with it, and a rebuilt
    // view opens it again.
    property bool isPresented: false
    onIsPresentedChanged: sheet.isPresented ? sheet.open() : sheet.close()
    Component.onCompleted: if (sheet.isPresented) sheet.open()

    readonly property real gap: sheet.showsDividers ? sheet.inset : sheet.bodySpacing
    readonly property real bodyHeight: bodyColumn.implicitHeight + 2 * sheet.gap
    readonly property real naturalHeight: sheet.inset + headerRow.implicitHeight
                                          + (sheet.showsDividers ? sheet.inset + 1 : 0) + sheet.bodyHeight
                                          + (footer.visible ? footer.implicitHeight + sheet.inset
                                                              + (sheet.showsDividers ? sheet.inset + 1 : 0) : 0)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(sheet.sheetWidth, parent ? parent.width - 2 * Units.spacingL : sheet.sheetWidth)
    height: Math.min(Math.max(sheet.minimumHeight, sheet.naturalHeight),
                     parent ? parent.height - 2 * Units.spacingL : sheet.naturalHeight)
    modal: true
    focus: true
    padding: 0
    closePolicy: sheet.closesOnTapOutside ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape
    // Closed by Esc or a tap while its owner still shows it: that is a Cancel.
    onClosed: {
        if (sheet.isPresented)
            sheet.cancelled()
        if (sheet.returnFocusTo)
            sheet.returnFocusTo.forceActiveFocus()
        sheet.returnFocusTo = null
    }

    property Item returnFocusTo: null
    readonly property Item focusedItem: sheet.contentItem.Window.activeFocusItem
    onAboutToShow: {
        if (!sheet.holds(sheet.focusedItem))
            sheet.returnFocusTo = sheet.focusedItem
    }

    // Inside the sheet's own item (its content's parent), background included.
    function holds(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === sheet.contentItem.parent)
                return true
        }
        return false
    }
    function cancel() {
        sheet.cancelled()
        sheet.close()
    }

    // Tab past the last control comes back to the first, on the next turn:
    // moving the focus inside its own change re-enters the binding.
    onFocusedItemChanged: {
        if (sheet.opened && sheet.focusedItem && !sheet.holds(sheet.focusedItem))
            focusReturn.restart()
    }
    Timer {
        id: focusReturn
        interval: 0
        onTriggered: {
            if (!sheet.opened || !sheet.focusedItem || sheet.holds(sheet.focusedItem))
                return
            const first = sheet.contentItem.nextItemInFocusChain(true)
            if (first && sheet.holds(first))
                first.forceActiveFocus(Qt.TabFocusReason)
            else
                sheet.contentItem.forceActiveFocus()
        }
    }

    background: Rectangle {
        radius: Units.radiusXL
        color: AppAppearance.windowBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor
    }
    T.Overlay.modal: ModalScrim {}

    // Set as the content list: this type's own default property is the body.
    contentData: ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: headerRow
            objectName: "sheetHeader"
            Layout.fillWidth: true
            Layout.leftMargin: sheet.inset
            Layout.rightMargin: sheet.inset
            Layout.topMargin: sheet.inset
            Layout.bottomMargin: sheet.showsDividers ? sheet.inset : 0
            spacing: Units.spacingS
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXXS
                Text {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    text: sheet.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "sheetSubtitle"
                    Layout.fillWidth: true
                    visible: sheet.subtitle.length > 0
                    text: sheet.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                }
            }
            SettingsButton {
                id: headerCancel
                objectName: "cancelButton"
                visible: sheet.cancelInHeader
                text: sheet.cancelText
                enabled: sheet.cancelEnabled
                Accessible.name: text
                onClicked: sheet.cancel()
            }
        }
        Rectangle {
            id: divider
            visible: sheet.showsDividers
            Layout.fillWidth: true
            Layout.preferredHeight: sheet.showsDividers ? 1 : 0
            color: AppAppearance.separatorColor
        }

        SmoothScrollView {
            id: scroller
            objectName: "sheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            flickable.contentHeight: sheet.bodyHeight

            ColumnLayout {
                id: bodyColumn
                x: sheet.inset
                y: sheet.gap
                width: scroller.width - 2 * sheet.inset
                spacing: sheet.bodySpacing
            }
        }

        Rectangle {
            visible: sheet.showsDividers && footer.visible
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        RowLayout {
            id: footer
            objectName: "sheetFooter"
            Layout.fillWidth: true
            Layout.leftMargin: sheet.inset
            Layout.rightMargin: sheet.inset
            Layout.bottomMargin: sheet.inset
            Layout.topMargin: sheet.showsDividers ? sheet.inset : 0
            visible: sheet.showsFooter
            spacing: Units.spacingS
            RowLayout {
                id: footerLead
                Layout.fillWidth: true
                spacing: Units.spacingS
            }
            SettingsButton {
                id: footerCancel
                objectName: "cancelButton"
                visible: !sheet.cancelInHeader
                text: sheet.cancelText
                enabled: sheet.cancelEnabled
                Accessible.name: text
                onClicked: sheet.cancel()
            }
            SettingsButton {
                id: confirm
                objectName: sheet.confirmObjectName
                visible: sheet.confirmText.length > 0 || sheet.confirmSymbol.length > 0
                prominent: true
                text: sheet.confirmText
                iconName: sheet.confirmBusy ? "" : sheet.confirmSymbol
                busy: sheet.confirmBusy
                enabled: sheet.confirmEnabled
                Accessible.name: sheet.confirmName
                onClicked: sheet.confirmed()
                UnifiedTooltipAnchor {
                    anchors.fill: parent
                    visible: confirm.text.length === 0 && sheet.confirmName.length > 0
                    title: sheet.confirmName
                }
            }
        }
    }
}
