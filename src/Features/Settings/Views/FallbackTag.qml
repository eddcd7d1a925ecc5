import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// One model of a fallback chain, with a button that takes it out of the chain.
Item {
    id: root

    required property string modelId
    required property color color
    required property bool isPerformingAction

    signal remove()

    objectName: "fallbackTag"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.alpha(root.color, 0.15)
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: Units.spacingXS
        Text {
            text: root.modelId
            font.family: "monospace"
            font.pixelSize: Units.fontCaption
            color: root.color
        }
        AbstractButton {
            id: removeButton
            objectName: "removeFallbackButton"
            implicitWidth: 12
            implicitHeight: 12
            enabled: !root.isPerformingAction
            opacity: enabled ? 1 : 0.45
            onClicked: root.remove()
            contentItem: SymbolIcon {
                name: "xmark.circle.fill"
                color: root.color
            }
            background: null
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: I18n.t("dashboard.models.action.remove", "Remove model")
            }
        }
    }
}
