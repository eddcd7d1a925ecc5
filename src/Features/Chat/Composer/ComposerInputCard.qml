import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The card the user types in: attachments, the editor and the control row
// (attach, effort, model, send or stop). Files dropped on it are attached.
Rectangle {
    id: root

    required property ChatComposerViewModel composer
    required property ChatComposerState composerState
    readonly property int editorHeight: 76
    readonly property bool hasAttachments: root.composer.attachedFiles.length > 0
    // The control row's gap, and what its model chip may take: the row less
    // its neighbours and gaps. Kept here, not on the row, as an object that
    // declares members of its own is a type of its own to build.
    readonly property real controlGap: Units.spacingXS + Units.spacingXXS
    readonly property real modelRoom: controls.width - attachButton.width - sendButton.width
                                      - (effortSelector.visible ? effortSelector.width + root.controlGap : 0)
                                      - root.controlGap - Units.spacingS
    // True while a keystroke's text is handed on: the change that comes back
    // is the editor's own, and reading the whole text again would cost each
    // keystroke its length.
    property bool isHandingOnText: false

    // A text put in from outside (a completed command, a recalled entry) is
    // typed on from its end.
    function showComposerText() {
        if (root.isHandingOnText || editor.text === root.composer.inputText)
            return
        editor.text = root.composer.inputText
        editor.cursorPosition = editor.length
    }

    // The attachment strip, the editor and the control row stacked by anchors
    // (a column layout is a costly object for three fixed rows): the strip
    // takes room only while files are attached.
    readonly property int attachmentStripHeight: 60
    readonly property int editorTopGap: root.hasAttachments ? Units.spacingXXS : Units.spacingS
    readonly property int controlsTopGap: 2 * Units.spacingXXS
    implicitHeight: (root.hasAttachments ? Units.spacingM + root.attachmentStripHeight : 0) + root.editorTopGap
                    + root.editorHeight + root.controlsTopGap + controls.implicitHeight + Units.spacingS
    radius: Units.radiusXL
    color: AppAppearance.windowBackgroundColor
    border.color: AppAppearance.separatorColor
    border.width: 1

    // Made from its file when the first file is attached, then kept, so
    // the window compiles no chip before it draws one.
    FileLoader {
        id: attachmentStrip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Units.spacingM
        anchors.rightMargin: Units.spacingM
        anchors.topMargin: Units.spacingM
        // The tallest chip, a 60-point picture.
        height: root.attachmentStripHeight
        visible: root.hasAttachments
        file: Qt.resolvedUrl("ComposerAttachmentStrip.qml")
        isWanted: root.hasAttachments
        keepsItem: true
        initialProperties: ({ composer: root.composer })
    }

    Item {
        id: editorBox
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: root.hasAttachments ? attachmentStrip.bottom : parent.top
        anchors.leftMargin: Units.spacingS
        anchors.rightMargin: Units.spacingS
        anchors.topMargin: root.editorTopGap
        height: root.editorHeight

        // A flickable with the one scroll bar a wrapping editor can need,
        // made the first time the text outgrows the box: a scroll view
        // builds both of its bars with the card.
        Flickable {
            id: editorFlick
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: editorScrollBar.item as ScrollBar
            // The text area's template: the style's adds a placeholder item
            // and sizing bindings, and the hint below is this editor's
            // placeholder.
            T.TextArea.flickable: T.TextArea {
                id: editor
                objectName: "composerEditor"
                wrapMode: TextEdit.Wrap
                font.pixelSize: Units.fontBodyLarge
                color: AppAppearance.labelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                selectedTextColor: AppAppearance.labelColor
                leftPadding: Units.spacingXS + Units.spacingXXS
                rightPadding: Units.spacingXS + Units.spacingXXS
                topPadding: Units.spacingXXS
                bottomPadding: Units.spacingXXS
                background: null
                Accessible.name: qsTr("Ask Anything")
                // With no suggestion panel open (the composer's key handling
                // takes Tab first while one is), Tab moves the focus on.
                Keys.onTabPressed: editor.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: editor.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                onTextChanged: {
                    root.isHandingOnText = true
                    root.composer.inputText = editor.text
                    root.isHandingOnText = false
                }
                Component.onCompleted: root.showComposerText()
                Connections {
                    target: root.composer
                    function onInputTextChanged() { root.showComposerText() }
                }
            }
        }
        FileLoader {
            id: editorScrollBar
            // Along the box's trailing edge, as wide as the bar asks.
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            // A box not laid out yet (no height) needs no bar.
            isWanted: editorFlick.height > 0 && editorFlick.contentHeight > editorFlick.height
            keepsItem: true
            sourceComponent: ScrollBar { objectName: "composerScrollBar" }
        }

        Text {
            objectName: "composerHint"
            x: Units.spacingM
            y: Units.spacingS + Units.spacingXXS
            text: qsTr("Ask Anything")
            font.pixelSize: Units.fontBodyLarge
            color: AppAppearance.tertiaryLabelColor
            opacity: editor.length === 0 && !editor.activeFocus ? 0.6 : 0
            Behavior on opacity { NumberAnimation { duration: Units.durationFast } }
        }
    }

    // Placed by anchors with widths worked out here, not by a layout: a
    // layout kept the chips' widths from when the card was hidden, so the
    // effort chip came out empty and the model name was squeezed away.
    Item {
        id: controls
        objectName: "composerControls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: editorBox.bottom
        anchors.leftMargin: Units.spacingS
        anchors.rightMargin: Units.spacingS
        anchors.topMargin: root.controlsTopGap
        implicitHeight: Math.max(attachButton.implicitHeight, effortSelector.implicitHeight,
                                 modelSelector.implicitHeight, sendButton.implicitHeight)

        ComposerIconButton {
            id: attachButton
            objectName: "attachButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            symbol: "plus"
            tooltip: I18n.t("dashboard.tooltip.attachFile", "Attach File")
            onClicked: {
                attachMenu.isWanted = true
                const menu = attachMenu.item as ComposerAttachMenu
                if (menu.opened)
                    menu.close()
                else
                    menu.open()
            }

            // Made from its file at the first click, then kept.
            FileLoader {
                id: attachMenu
                anchors.fill: parent
                file: Qt.resolvedUrl("ComposerAttachMenu.qml")
                keepsItem: true
            }
            Connections {
                target: attachMenu.item as ComposerAttachMenu
                function onFilesRequested() { root.pickAttachments("ComposerFilePicker.qml") }
                function onFolderRequested() { root.pickAttachments("ComposerFolderPicker.qml") }
            }
        }
        ComposerEffortSelector {
            id: effortSelector
            objectName: "effortSelector"
            anchors.right: modelSelector.left
            anchors.rightMargin: root.controlGap
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth
            composer: root.composer
            composerState: root.composerState
        }
        ComposerModelSelector {
            id: modelSelector
            objectName: "modelSelector"
            anchors.right: sendButton.left
            anchors.rightMargin: root.controlGap
            anchors.verticalCenter: parent.verticalCenter
            // Even in a wide window a long name takes at most half the row.
            width: Math.max(chromeWidth, Math.min(implicitWidth, root.modelRoom, controls.width / 2))
            composer: root.composer
        }
        ComposerSendButton {
            id: sendButton
            objectName: "sendButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            showsStop: root.composer.showStopButton
            active: root.composer.canSend || root.composer.showStopButton
            onClicked: root.composer.sendOrStop()
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            root.composer.addAttachments(drop.urls)
            drop.acceptProposedAction()
        }
    }

    // The panels over the card are made from their files the first time they
    // show, then kept, so a composer nobody types a command into builds none.
    FileLoader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: Units.spacingS
        file: Qt.resolvedUrl("ComposerSuggestionPanel.qml")
        isWanted: root.composer.activePanel !== ChatComposerViewModel.None
        keepsItem: true
        initialProperties: ({ objectName: "suggestionPanel", composer: root.composer })
    }

    FileLoader {
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: Units.spacingS
        file: Qt.resolvedUrl("ComposerModelPanel.qml")
        isWanted: root.composer.showComposerSelector
        keepsItem: true
        initialProperties: ({ objectName: "modelPanel", composer: root.composer })
    }

    // The pickers are made from their files when asked for, so the window
    // loads no dialog module before it is drawn.
    FileDialogOpener {
        id: picker
        objectName: "attachPicker"
    }
    function pickAttachments(file: string) {
        picker.open(Qt.resolvedUrl(file), { composer: root.composer })
    }

    Connections {
        target: root.composer
        function onFocusComposerRequested() { editor.forceActiveFocus() }
    }
}
