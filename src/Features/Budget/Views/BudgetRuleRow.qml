import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// One budget rule: enabled dot, scope badge, label, token limit, and the
// enable, edit and delete buttons.
Rectangle {
    id: row

    required property string ruleId
    required property string label
    required property bool isGlobal
    required property bool isEnabled
    required property string tokenLimitText

    signal toggleRequested(string ruleId)
    signal editRequested(string ruleId)
    signal deleteRequested(string ruleId, string label)

    implicitHeight: content.implicitHeight + 2 * (Units.spacingXS + Units.spacingXXS)
    radius: Units.spacingXS + Units.spacingXXS
    color: Qt.alpha(AppAppearance.windowBackgroundColor, 0.5)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: Units.spacingS
        anchors.rightMargin: Units.spacingS
        spacing: Units.spacingM

        Rectangle {
            objectName: "ruleEnabledDot"
            implicitWidth: Units.spacingS
            implicitHeight: Units.spacingS
            radius: Units.spacingXS
            color: row.isEnabled ? AppAppearance.successColor : AppAppearance.tertiaryLabelColor
        }
        Rectangle {
            readonly property color tint: row.isGlobal ? AppAppearance.infoColor : AppAppearance.purpleColor
            implicitWidth: badgeText.implicitWidth + 2 * (Units.spacingXS + Units.spacingXXS)
            implicitHeight: badgeText.implicitHeight + 2 * Units.spacingXXS
            radius: Units.radiusS
            color: Qt.alpha(tint, 0.15)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: row.isGlobal ? qsTr("Global") : qsTr("Agent")
                color: AppAppearance.labelColor
                font.pixelSize: Units.fontCaption
            }
        }
        Text {
            Layout.fillWidth: true
            // The global rule keeps the label the budget file was made with;
            // its default reads in the app's language.
            text: row.isGlobal && row.label === "Global" ? qsTr("Global") : row.label
            color: AppAppearance.labelColor
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "ruleTokenLimit"
            visible: row.tokenLimitText.length > 0
            text: row.tokenLimitText
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontCaption
        }
        RuleButton {
            objectName: "toggleRuleButton"
            symbol: row.isEnabled ? "pause.circle" : "play.circle"
            tint: row.isEnabled ? AppAppearance.warningColor : AppAppearance.successColor
            tooltip: I18n.t(row.isEnabled ? "catalog.action.disable" : "catalog.action.enable")
            onClicked: row.toggleRequested(row.ruleId)
        }
        RuleButton {
            objectName: "editRuleButton"
            symbol: "pencil.circle"
            tint: AppAppearance.infoColor
            tooltip: I18n.t("common.action.edit")
            onClicked: row.editRequested(row.ruleId)
        }
        RuleButton {
            objectName: "deleteRuleButton"
            symbol: "trash.circle"
            tint: AppAppearance.dangerColor
            tooltip: I18n.t("common.action.delete")
            onClicked: row.deleteRequested(row.ruleId, row.label)
        }
    }

    component RuleButton: ToolButton {
        id: button
        property string symbol
        property color tint
        property string tooltip
        implicitWidth: Units.controlHeightS
        implicitHeight: Units.controlHeightS
        background: null
        padding: Units.spacingXXS
        contentItem: SymbolIcon {
            name: button.symbol
            color: button.tint
        }
        Accessible.name: button.tooltip
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: button.tooltip
        }
    }
}
