import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// One line that picks the selected agent's own model. It shows the agent's
// configured model (the default option while it has none) and follows it
// when it changes elsewhere; only a pick by the user writes it.
RowLayout {
    id: root

    required property ModelPickerOptionListModel options
    // The agent's configured model; empty while it uses the default.
    required property string currentRawModel

    signal picked(string model)

    spacing: Units.spacingXS + Units.spacingXXS

    SymbolIcon {
        objectName: "modelPickerIcon"
        implicitWidth: Units.fontSmall
        implicitHeight: Units.fontSmall
        Layout.alignment: Qt.AlignVCenter
        Layout.leftMargin: Units.spacingS
        name: "cpu"
        color: AppAppearance.accentColor
    }

    ComboBox {
        id: combo
        objectName: "modelPickerCombo"
        Layout.fillWidth: true
        Layout.rightMargin: Units.spacingS
        Layout.topMargin: Units.spacingXS + Units.spacingXXS
        Layout.bottomMargin: Units.spacingXS + Units.spacingXXS
        model: root.options
        textRole: "title"
        valueRole: "value"
        font.pixelSize: Units.fontSmall
        implicitHeight: Units.controlHeightS
        currentIndex: combo.count > 0 ? root.options.indexOfValue(root.currentRawModel) : -1
        onActivated: index => {
            root.picked(root.options.valueAt(index))
            // The pick shows once the agent's model follows it; a failed
            // write falls back to what the agent has.
            combo.currentIndex = Qt.binding(() => combo.count > 0 ? root.options.indexOfValue(root.currentRawModel) : -1)
        }
        Accessible.name: combo.displayText

        contentItem: Text {
            leftPadding: Units.spacingS
            rightPadding: combo.indicator.width + Units.spacingXS
            text: combo.displayText
            font: combo.font
            color: AppAppearance.labelColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
        }
        indicator: SymbolIcon {
            x: combo.width - width - Units.spacingS
            y: (combo.height - height) / 2
            width: Units.iconXS - 1
            height: Units.iconXS - 1
            name: "chevron.down"
            color: AppAppearance.secondaryLabelColor
        }
        background: Rectangle {
            radius: Units.radiusS
            color: combo.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor
            border.width: 1
            border.color: AppAppearance.separatorColor
        }
        // The delegate reads the combo box by id (Qt 6.4 cannot bind it).
        // qmllint disable unqualified
        delegate: ItemDelegate {
            id: option
            required property int index
            required property string title
            width: ListView.view ? ListView.view.width : implicitWidth
            highlighted: combo.highlightedIndex === option.index
            contentItem: Text {
                text: option.title
                font.pixelSize: Units.fontSmall
                font.weight: combo.currentIndex === option.index ? Font.DemiBold : Font.Normal
                color: AppAppearance.labelColor
                elide: Text.ElideMiddle
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: Units.radiusS
                color: option.highlighted ? AppAppearance.hoverBackgroundColor : "transparent"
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
}
