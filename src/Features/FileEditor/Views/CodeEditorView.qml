import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.FileEditor
import Zorvath.Localization

// The file's text in a monospaced, coloured editor, or read-only for a
// preview. Typing goes to the panel's working copy; the caret's line and
// column go to its status line; each new find request of the panel opens the
// find bar.
Item {
    id: root

    required property FileEditorPanelViewModel panel
    required property bool isReadOnly

    property bool findBarShown: false
    // Until the panel's text is in, the text area's changes are not the user's.
    property bool isTextTaken: false
    property bool hasMatch: true

    function takeText() {
        root.isTextTaken = false
        textArea.text = root.panel.content
        textArea.cursorPosition = 0
        root.isTextTaken = true
    }

    function openFindBar() {
        if (root.panel.display.findRequestToken <= 0)
            return
        root.findBarShown = true
        findBar.focusField()
    }

    function closeFindBar() {
        root.findBarShown = false
        textArea.forceActiveFocus()
    }

    function select(match) {
        root.hasMatch = match.found
        if (match.found)
            textArea.select(match.start, match.end)
    }

    Component.onCompleted: {
        root.takeText()
        // An editor made after a find request opens its bar at once.
        root.openFindBar()
    }

    CodeEditorController {
        id: controller
        document: textArea.textDocument
        fileExtension: root.panel.fileExtension
        isDark: AppAppearance.isDark
        cursorPosition: textArea.cursorPosition
        onCaretChanged: root.panel.display.setCursor(controller.caretLine, controller.caretColumn)
    }

    Connections {
        target: root.panel
        function onContentReplaced() { root.takeText() }
    }
    Connections {
        target: root.panel.display
        function onFindRequestTokenChanged() { root.openFindBar() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FindBar {
            id: findBar
            objectName: "codeEditorFindBar"
            Layout.fillWidth: true
            visible: root.findBarShown
            hasMatch: root.hasMatch
            onSearch: text => root.select(controller.find(text, textArea.selectionStart, false))
            onFindNext: text => root.select(controller.find(text, textArea.selectionEnd, false))
            onFindPrevious: text => root.select(controller.find(text, textArea.selectionStart, true))
            onDismiss: root.closeFindBar()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            visible: root.findBarShown
            color: AppAppearance.separatorColor
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            background: Rectangle { color: AppAppearance.cardBackgroundColor }

            TextArea {
                id: textArea
                objectName: "codeEditorTextView"
                readOnly: root.isReadOnly
                Accessible.name: I18n.format("accessibility.fileEditor.text", undefined, [root.panel.fileName])
                selectByMouse: true
                persistentSelection: true
                textFormat: TextEdit.PlainText
                wrapMode: root.panel.display.wordWrap ? TextEdit.Wrap : TextEdit.NoWrap
                font.family: controller.monospaceFamily
                font.pixelSize: root.panel.display.fontSize
                color: AppAppearance.labelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                selectedTextColor: AppAppearance.labelColor
                leftPadding: Units.spacingXS
                rightPadding: Units.spacingXS
                topPadding: Units.spacingS
                bottomPadding: Units.spacingS
                background: Rectangle { color: AppAppearance.cardBackgroundColor }
                // A read-only view shows the text; only the editor hands edits back.
                onTextChanged: {
                    if (!root.isReadOnly && root.isTextTaken)
                        root.panel.content = controller.documentText()
                }
                Keys.onEscapePressed: event => {
                    event.accepted = root.findBarShown
                    if (root.findBarShown)
                        root.closeFindBar()
                }
            }
        }
    }
}
