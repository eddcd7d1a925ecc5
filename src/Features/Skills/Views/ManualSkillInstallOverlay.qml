import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Skills

// The repository install card over the page. Each opening starts with an
// empty field; a click beside it closes it unless an install runs.
DashboardModalOverlay {
    id: root

    required property SkillsPageViewModel page

    objectName: "manualSkillInstallOverlay"
    isPresented: root.page.showManualInstallSheet
    isDismissDisabled: root.page.model.isInstallingManualSkill
    insertionDuration: 160
    insertionEasing: Easing.InOutQuad
    onDismiss: root.page.dismissManualInstallSheetByBackdrop()

    // qmllint disable unqualified
    // The loaded card reads this overlay's inputs.
    Loader {
        active: root.page.showManualInstallSheet
        sourceComponent: cardComponent
    }

    Component {
        id: cardComponent

        Item {
            implicitWidth: sheet.implicitWidth
            implicitHeight: sheet.implicitHeight
            width: implicitWidth
            height: implicitHeight

            Repeater {
                model: 6
                delegate: Rectangle {
                    required property int index
                    x: -index * 4
                    y: 14 - index * 4
                    width: parent.width + 2 * index * 4
                    height: parent.height + 2 * index * 4
                    radius: 18 + index * 4
                    color: AppAppearance.fixedBlack((AppAppearance.isDark ? 0.42 : 0.16) / 6 * (1 - index / 6))
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: AppAppearance.cardBackgroundColor
                border.width: 1
                border.color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.14 : 0.08)
            }
            ManualSkillInstallSheet {
                id: sheet
                anchors.fill: parent
                isInstalling: root.page.model.isInstallingManualSkill
                onCancelRequested: root.page.cancelManualInstallSheet()
                onInstallRequested: repository => root.page.installManualSkill(repository)
            }
        }
    }
    // qmllint enable unqualified
}
