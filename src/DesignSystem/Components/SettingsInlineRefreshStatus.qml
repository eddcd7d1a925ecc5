import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// A quiet "refreshing" note beside data being reloaded; nothing, and no
// space, while idle.
Row {
    id: root

    required property bool isRefreshing
    property string text: I18n.t("settings.refreshing", "Refreshing...")

    spacing: 5
    visible: root.isRefreshing

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: Units.fontCaption
        height: Units.fontCaption
        name: "arrow.triangle.2.circlepath"
        color: AppAppearance.secondaryLabelColor
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
    }
}
