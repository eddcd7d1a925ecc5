import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// One line above a job list kept from earlier: the last load failed.
Rectangle {
    id: root

    required property string message

    signal retryRequested()

    objectName: "cronInlineWarning"
    implicitHeight: row.implicitHeight + 2 * (Units.spacingS + Units.spacingXXS)
    radius: Units.radiusM
    color: Qt.alpha(AppAppearance.warningColor, 0.08)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.spacingM
        anchors.rightMargin: Units.spacingM
        spacing: Units.spacingS
        SymbolIcon {
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            name: "exclamationmark.triangle"
            color: AppAppearance.warningColor
        }
        Text {
            Layout.fillWidth: true
            text: root.message
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontCaption
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        SettingsButton {
            objectName: "inlineRetryButton"
            small: true
            text: I18n.t("common.action.retry")
            onClicked: root.retryRequested()
        }
    }
}
