import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Skills

// The open skill's card over the dimmed page; a click beside
// the card closes it. It stays open while its actions run.
DashboardModalOverlay {
    id: root

    required property SkillsPageViewModel page

    readonly property SkillDetailCardViewModel card: root.page.detailCard

    objectName: "skillDetailOverlay"
    isPresented: root.card.isPresented
    // Springs in from 0.965 of its size.
    insertionDuration: 240
    insertionEasing: Easing.OutBack
    onDismiss: root.card.close()

    Item {
        implicitWidth: sheet.implicitWidth
        implicitHeight: sheet.implicitHeight
        width: implicitWidth
        height: implicitHeight

        // A soft shadow 18 below the card: rings of falling strength.
        Repeater {
            model: 6
            delegate: Rectangle {
                required property int index
                x: -index * 4
                y: 18 - index * 4
                width: parent.width + 2 * index * 4
                height: parent.height + 2 * index * 4
                radius: 12 + index * 4
                color: AppAppearance.fixedBlack((AppAppearance.isDark ? 0.45 : 0.18) / 6 * (1 - index / 6))
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.16 : 0.08)
        }
        SkillCatalogDetailSheet {
            id: sheet
            anchors.fill: parent
            card: root.card
        }
    }
}
