import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A pop-up picker in the app's look: its field, its list and the hovered
// entry drawn from the appearance tokens, so every entry stays readable in
// light and dark. Entries show the model's text role, or what entryText
// makes of a row.
ComboBox {
    id: combo

    property var entryText: row => combo.textAt(row)

    font.pixelSize: Units.fontBody
    implicitHeight: Units.controlHeightM
    Accessible.name: combo.displayText
    FocusRing { shown: combo.visualFocus; radius: Units.radiusM }

    contentItem: Text {
        leftPadding: Units.spacingS
        rightPadding: combo.indicator.width + Units.spacingS
        text: combo.displayText
        font: combo.font
        color: AppAppearance.labelColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: SymbolIcon {
        x: combo.width - width - Units.spacingS
        y: (combo.height - height) / 2
        width: Units.iconXS
        height: Units.iconXS
        name: "chevron.down"
        color: AppAppearance.secondaryLabelColor
    }
    background: Rectangle {
        radius: Units.radiusM - 2
        color: combo.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor
        border.width: 1
        border.color: combo.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
    }
    // The delegate reads the combo box by id (Qt 6.4 cannot bind it).
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: entry
        required property int index
        objectName: "comboEntry"
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: combo.highlightedIndex === entry.index
        Accessible.name: combo.entryText(entry.index)
        Accessible.selected: combo.currentIndex === entry.index
        contentItem: Text {
            text: combo.entryText(entry.index)
            font.pixelSize: combo.font.pixelSize
            font.weight: combo.currentIndex === entry.index ? Font.DemiBold : Font.Normal
            color: AppAppearance.labelColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: Units.radiusS
            color: entry.highlighted || entry.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.cardBackgroundColor
        }
    }
    // qmllint enable unqualified
    popup: Popup {
        y: combo.height + Units.spacingXXS
        width: combo.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2 * Units.spacingXS, 320)
        padding: Units.spacingXS
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: combo.popup.visible ? combo.delegateModel : null
            currentIndex: combo.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: Units.radiusM
            color: AppAppearance.cardBackgroundColor
            border.color: AppAppearance.separatorColor
        }
    }
}
