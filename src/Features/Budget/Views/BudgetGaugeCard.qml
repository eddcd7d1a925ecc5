import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Budget

// One gauge: the amount used, and with a limit the limit, a bar, the
// percentage and the status; without one a green dot and "No Limit".
Rectangle {
    id: root

    required property string title
    required property string used
    required property string limit
    required property string percentText
    required property real percent
    required property int status
    required property bool hasLimit

    implicitHeight: column.implicitHeight + 2 * Units.spacingM
    radius: Units.radiusM
    color: AppAppearance.windowBackgroundColor
    border.width: 1.5
    border.color: !root.hasLimit || root.status === BudgetPageModel.Ok ? "transparent"
                  : Qt.alpha(style.color, 0.5)

    BudgetStatusStyle {
        id: style
        status: root.status
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingM
        spacing: Units.spacingS

        Text {
            text: root.title
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontBody
        }
        Row {
            spacing: Units.spacingXS
            Text {
                id: usedText
                objectName: "gaugeUsed"
                text: root.used
                color: AppAppearance.labelColor
                font.family: "monospace"
                font.pixelSize: Units.fontTitle2
                font.bold: true
            }
            Text {
                visible: root.hasLimit
                anchors.baseline: usedText.baseline
                text: qsTr("/ %1").arg(root.limit)
                color: AppAppearance.secondaryLabelColor
                font.family: "monospace"
                font.pixelSize: Units.fontCaption
            }
        }
        BudgetBar {
            visible: root.hasLimit
            Layout.fillWidth: true
            implicitHeight: Units.spacingS
            fraction: root.percent
            fillColor: style.color
        }
        RowLayout {
            visible: root.hasLimit
            Layout.fillWidth: true
            Text {
                objectName: "gaugePercent"
                text: root.percentText
                color: AppAppearance.secondaryLabelColor
                font.family: "monospace"
                font.pixelSize: Units.fontCaption
            }
            Item { Layout.fillWidth: true }
            BudgetStatusLabel { status: root.status }
        }
        Row {
            visible: !root.hasLimit
            spacing: Units.spacingXS
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Units.spacingS
                height: Units.spacingS
                radius: Units.spacingXS
                color: AppAppearance.successColor
            }
            Text {
                text: qsTr("No Limit")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
            }
        }
    }
}
