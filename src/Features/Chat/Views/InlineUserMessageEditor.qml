import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// Edits a sent message in place: Return sends, Shift+Return breaks the line,
// Escape cancels. The draft lives with the bubble that shows the editor.
Item {
    id: editor

    property string text
    readonly property bool isBlank: rules.trimmedDraft(text).length === 0

    signal commit()
    signal cancel()

    function focusText() {
        textArea.forceActiveFocus()
        textArea.cursorPosition = textArea.length
    }

    implicitWidth: 360
    implicitHeight: Math.min(Math.max(textArea.implicitHeight, 54), 160) + Units.spacingS + buttons.height

    ChatBubbleRules { id: rules }

    ScrollView {
        id: scroller
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: Math.min(Math.max(textArea.implicitHeight, 54), 160)
        ScrollBar.vertical.policy: textArea.implicitHeight > 160 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

        TextArea {
            id: textArea
            objectName: "inlineMessageEditorTextView"
            text: editor.text
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: Units.fontBodyLarge + 2
            color: AppAppearance.labelColor
            selectionColor: AppAppearance.selectionBackgroundColor
            selectedTextColor: AppAppearance.labelColor
            background: null
            padding: 0
            onTextChanged: if (editor.text !== text) editor.text = text
            Keys.onPressed: event => {
                const composing = textArea.inputMethodComposing
                if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    editor.cancel()
                } else if (event.key === Qt.Key_Return && !(event.modifiers & Qt.ShiftModifier) && !composing) {
                    event.accepted = true
                    editor.commit()
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: Units.spacingXS + Units.spacingXXS

        EditorButton {
            objectName: "cancelEditButton"
            symbol: "xmark"
            tint: AppAppearance.secondaryLabelColor
            fill: "transparent"
            help: I18n.t("catalog.action.cancel")
            onActivated: editor.cancel()
        }
        EditorButton {
            objectName: "confirmEditButton"
            symbol: "checkmark"
            tint: AppAppearance.windowBackgroundColor
            fill: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.7 : 0.62)
            help: I18n.t("dashboard.tooltip.confirmAndSend")
            enabled: !editor.isBlank
            onActivated: editor.commit()
        }
    }

    component EditorButton: Item {
        id: button

        required property string symbol
        required property color tint
        required property color fill
        required property string help
        signal activated()

        width: 26
        height: 24
        opacity: enabled ? 1 : 0.4
        Accessible.role: Accessible.Button
        Accessible.name: help

        Rectangle {
            anchors.fill: parent
            radius: Units.radiusS + Units.spacingXXS
            color: button.fill
        }
        SymbolIcon {
            anchors.centerIn: parent
            width: Units.fontSmall
            height: Units.fontSmall
            name: button.symbol
            color: button.tint
        }
        TapHandler {
            enabled: button.enabled
            onTapped: button.activated()
        }
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: button.help
        }
    }
}
