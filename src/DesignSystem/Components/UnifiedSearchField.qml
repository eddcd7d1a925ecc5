import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// The search box of the catalog pages. `text` is the caller's search text;
// the field never trims or filters it.
Rectangle {
    id: root

    property string placeholder
    property alias text: field.text
    property real cornerRadius: Units.radiusM
    property string clearHelp: qsTr("Clear search")
    // With both set, the search text outlives a rebuilt view.
    property ViewStateStore viewState: null
    property string stateKey: ""
    readonly property bool keepsState: viewState !== null && stateKey !== ""

    Component.onCompleted: {
        if (keepsState)
            field.text = viewState.text(stateKey)
    }

    implicitHeight: Units.controlHeightL - Units.spacingXXS
    implicitWidth: 240
    radius: cornerRadius
    color: AppAppearance.controlBackgroundColor
    border.width: 1
    border.color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.10 : 0.06)

    FocusRing {
        shown: field.activeFocus && (field.focusReason === Qt.TabFocusReason || field.focusReason === Qt.BacktabFocusReason)
        radius: root.cornerRadius + Units.focusRingGap
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        spacing: 9

        SymbolIcon {
            name: "magnifyingglass"
            color: AppAppearance.secondaryLabelColor
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
        }

        TextField {
            id: field
            objectName: "searchTextField"
            Layout.fillWidth: true
            placeholderText: root.placeholder
            placeholderTextColor: AppAppearance.secondaryLabelColor
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontHeadline
            background: null
            padding: 0
            Accessible.name: root.placeholder
            Accessible.searchEdit: true
            onTextChanged: {
                if (root.keepsState)
                    root.viewState.setText(root.stateKey, text)
            }
        }

        AbstractButton {
            id: clearButton
            objectName: "clearButton"
            visible: field.text !== ""
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            onClicked: field.text = ""
            focusPolicy: Qt.TabFocus
            Accessible.name: root.clearHelp
            Accessible.onPressAction: field.text = ""
            Keys.onReturnPressed: field.text = ""
            Keys.onEnterPressed: field.text = ""
            FocusRing { shown: clearButton.visualFocus; radius: width / 2 }
            contentItem: SymbolIcon {
                name: "xmark.circle.fill"
                color: AppAppearance.secondaryLabelColor
            }
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: root.clearHelp
            }
        }
    }
}
