import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// A page whose screen has not been built yet: its title and a quiet note.
Rectangle {
    id: root

    required property int tab

    objectName: "tabPlaceholderPage"
    color: AppAppearance.windowBackgroundColor

    DashboardPageFacts {
        id: facts
        tab: root.tab
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingXXL, 420)
        spacing: Units.spacingS

        Text {
            objectName: "tabPlaceholderTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: facts.title
            font.pixelSize: Units.fontTitle2
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("dashboard.page.comingSoon")
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
    }
}
