import QtQuick
import Zorvath.Features.CatalogKit
import Zorvath.Features.Skills

// The open skill's card over the dimmed page; a click beside the card
// closes it. It stays open while its actions run.
CatalogDetailOverlay {
    id: root

    required property SkillsPageViewModel page

    readonly property SkillDetailCardViewModel card: root.page.detailCard

    objectName: "skillDetailOverlay"
    detailCard: root.card
    insertionDuration: 240
    // qmllint disable unqualified
    // The sheet reads this overlay's card.
    sheet: Component {
        SkillCatalogDetailSheet {
            card: root.card
        }
    }
    // qmllint enable unqualified
}
