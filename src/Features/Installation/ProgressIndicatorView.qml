import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// Numbered circles joined by connectors, each named below: steps behind the
// current one are green with a check mark, the current one is in the accent
// colour, the rest are grey. A connector turns to the accent colour once the
// step it leads to is behind. The names hang below the row; the caller leaves
// nameHeight free under it.
RowLayout {
    id: root

    required property int currentStep
    // The steps to draw, in order (InstallationStep values).
    required property var steps

    readonly property int currentPosition: steps.indexOf(currentStep)
    readonly property color pendingColor: Qt.alpha(AppAppearance.tertiaryLabelColor, WizardMetrics.outlineOpacity)
    readonly property int nameHeight: Units.spacingXS + nameMetrics.height
    readonly property var nameKeys: ["install.step.welcome", "install.step.environmentCheck", "install.step.nodeInstallation",
                                     "install.step.orvaneInstallation", "install.step.configuration", "install.step.complete"]

    FontMetrics {
        id: nameMetrics
        font.pixelSize: Units.fontCaption
    }

    function stepColor(position: int): color {
        if (position < currentPosition)
            return AppAppearance.successColor
        if (position === currentPosition)
            return AppAppearance.accentColor
        return pendingColor
    }

    spacing: 0

    // The delegate reads this view's ids; a bound component would need Qt 6.5's linter.
    // qmllint disable unqualified
    Repeater {
        model: root.steps.length

        RowLayout {
            id: element

            required property int index
            readonly property bool isDone: index < root.currentPosition

            objectName: "step" + (index + 1)
            spacing: 0
            Layout.fillWidth: index < root.steps.length - 1

            Rectangle {
                objectName: "circle"
                Layout.preferredWidth: WizardMetrics.stepCircleSize
                Layout.preferredHeight: WizardMetrics.stepCircleSize
                radius: width / 2
                color: root.stepColor(element.index)

                SymbolIcon {
                    anchors.centerIn: parent
                    width: Units.iconS
                    height: Units.iconS
                    visible: element.isDone
                    name: "checkmark"
                    color: AppAppearance.onAccentColor
                }
                Label {
                    objectName: "number"
                    anchors.centerIn: parent
                    visible: !element.isDone
                    text: element.index + 1
                    color: AppAppearance.onAccentColor
                    font.pixelSize: Units.fontBodyLarge
                    font.bold: true
                }
                Label {
                    objectName: "name"
                    anchors.top: parent.bottom
                    anchors.topMargin: Units.spacingXS
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t(root.nameKeys[element.index] ?? "")
                    font.pixelSize: Units.fontCaption
                    font.weight: element.index === root.currentPosition ? Font.DemiBold : Font.Normal
                    color: element.index === root.currentPosition ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
            }
            Rectangle {
                objectName: "connector"
                visible: element.index < root.steps.length - 1
                Layout.fillWidth: true
                Layout.preferredHeight: Units.spacingXXS
                color: element.index + 1 < root.currentPosition ? AppAppearance.accentColor : root.pendingColor
            }
        }
    }
    // qmllint enable unqualified
}
