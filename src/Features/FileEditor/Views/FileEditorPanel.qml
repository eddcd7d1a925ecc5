import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.FileEditor
import Zorvath.Features.Markdown

// One file in the inspector: a header with its name and tools, then its
// preview or its editor, and in the editor a status line with the caret's
// position, the encoding, the language and the size. Closing with unsaved
// edits asks first.
Rectangle {
    id: root

    required property FileEditorPanelViewModel panel
    required property MarkdownWebContext webContext

    readonly property bool inEditor: root.panel.viewMode === FileEditorPanelViewModel.Editor && !root.panel.isLoading

    objectName: "fileEditorPanel"
    color: AppAppearance.windowBackgroundColor

    function categorySymbol(category: int): string {
        switch (category) {
        case FileCategory.TextFile: return "doc.text"
        case FileCategory.CodeFile: return "chevron.left.forwardslash.chevron.right"
        case FileCategory.MediaFile: return "play.circle"
        case FileCategory.ImageFile: return "photo"
        default: return "doc"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: header
            objectName: "fileEditorHeader"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.topMargin: Units.spacingS
            Layout.bottomMargin: Units.spacingS
            spacing: Units.spacingS

            SymbolIcon {
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
                name: root.categorySymbol(root.panel.category)
                color: AppAppearance.accentColor
            }

            Text {
                id: fileName
                objectName: "fileEditorFileName"
                Layout.fillWidth: true
                Layout.minimumWidth: Units.iconL
                text: root.panel.fileName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
                // The name reads as the file's; pressing it copies the path, as a double click does.
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: root.panel.fileName
                Accessible.description: I18n.t("workspace.files.copyPathHelp")
                Accessible.onPressAction: root.panel.copyPath()
                Keys.onReturnPressed: root.panel.copyPath()
                Keys.onEnterPressed: root.panel.copyPath()
                Keys.onSpacePressed: root.panel.copyPath()

                TapHandler {
                    onDoubleTapped: root.panel.copyPath()
                }
                UnifiedTooltipAnchor {
                    anchors.fill: parent
                    title: I18n.t("workspace.files.copyPathHelp")
                    namesItsItem: false
                }
                FocusRing { shown: fileName.activeFocus }
            }

            Rectangle {
                objectName: "fileEditorDirtyDot"
                visible: root.inEditor && root.panel.isDirty
                Layout.preferredWidth: 8
                Layout.preferredHeight: 8
                radius: 4
                color: AppAppearance.warningColor
            }

            Text {
                objectName: "fileEditorMessage"
                visible: root.panel.saveMessage !== ""
                text: root.panel.saveMessage
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: AppAppearance.successColor
            }

            // A positioner, not a layout: the tools that come and go with the
            // mode and the file's kind take their places at once.
            Row {
                objectName: "fileEditorTools"
                Layout.alignment: Qt.AlignVCenter
                spacing: Units.spacingS

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.inEditor
                    spacing: Units.spacingXXS

                    EditorIconButton {
                        objectName: "decreaseFontButton"
                        symbol: "textformat.size.smaller"
                        tooltip: I18n.t("workspace.files.decreaseFont")
                        onClicked: root.panel.display.decreaseFont()
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        horizontalAlignment: Text.AlignHCenter
                        text: String(root.panel.display.fontSize)
                        font.family: "monospace"
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.secondaryLabelColor
                    }
                    EditorIconButton {
                        objectName: "increaseFontButton"
                        symbol: "textformat.size.larger"
                        tooltip: I18n.t("workspace.files.increaseFont")
                        onClicked: root.panel.display.increaseFont()
                    }
                    EditorIconButton {
                        objectName: "wordWrapButton"
                        symbol: "text.word.spacing"
                        symbolColor: root.panel.display.wordWrap ? AppAppearance.accentTextColor : AppAppearance.secondaryLabelColor
                        tooltip: root.panel.display.wordWrap ? I18n.t("workspace.files.disableWordWrap") : I18n.t("workspace.files.enableWordWrap")
                        onClicked: root.panel.display.toggleWordWrap()
                    }
                    Item {
                        width: 1 + 2 * Units.spacingXS
                        height: Units.controlHeightS
                        Rectangle {
                            anchors.centerIn: parent
                            width: 1
                            height: 16
                            color: AppAppearance.separatorColor
                        }
                    }
                }

                EditorIconButton {
                    objectName: "modeToggleButton"
                    visible: root.panel.offersModeToggle
                    symbol: root.inEditor ? "eye" : "chevron.left.forwardslash.chevron.right"
                    tooltip: root.inEditor ? I18n.t("common.action.preview") : I18n.t("workspace.files.viewSource")
                    onClicked: root.panel.toggleMode()
                }
                EditorIconButton {
                    objectName: "findButton"
                    symbol: "magnifyingglass"
                    tooltip: I18n.t("workspace.files.findInFile")
                    onClicked: root.panel.find()
                }
                EditorIconButton {
                    objectName: "showInFilesButton"
                    visible: root.panel.hasShowInFiles
                    symbol: "sidebar.left"
                    tooltip: I18n.t("workspace.files.showInFiles")
                    onClicked: root.panel.showInFiles()
                }
                EditorIconButton {
                    objectName: "revealButton"
                    symbol: "folder"
                    tooltip: I18n.t("workspace.outputs.openInFinder")
                    onClicked: root.panel.revealInFileManager()
                }
                EditorIconButton {
                    objectName: "copyContentsButton"
                    symbol: "doc.on.doc"
                    tooltip: I18n.t("workspace.files.copyContents")
                    onClicked: root.panel.copyContents()
                }
                ToolButton {
                    id: closeButton
                    objectName: "fileEditorCloseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 24
                    implicitHeight: 24
                    focusPolicy: Qt.NoFocus
                    Accessible.name: I18n.t("catalog.action.close")
                    background: Rectangle {
                        radius: width / 2
                        color: closeButton.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: Units.iconXS
                            height: Units.iconXS
                            name: "xmark"
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    onClicked: root.panel.closing.requestClose()
                    UnifiedTooltipAnchor {
                        anchors.fill: parent
                        title: I18n.t("catalog.action.close")
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }

        Loader {
            id: content
            objectName: "fileEditorContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (root.panel.contentView) {
                case FileEditorPanelViewModel.Loading: return loading
                case FileEditorPanelViewModel.Editor: return editor
                case FileEditorPanelViewModel.ReadOnlyCode: return readOnlyCode
                case FileEditorPanelViewModel.MarkdownPreview: return markdown
                case FileEditorPanelViewModel.HtmlPreview: return html
                default: return file
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            visible: root.inEditor
            color: AppAppearance.separatorColor
        }

        Rectangle {
            objectName: "fileEditorStatusBar"
            visible: root.inEditor
            Layout.fillWidth: true
            Layout.preferredHeight: status.implicitHeight + 2 * Units.spacingXS
            color: AppAppearance.controlBackgroundColor

            RowLayout {
                id: status
                anchors.fill: parent
                anchors.leftMargin: Units.spacingL
                anchors.rightMargin: Units.spacingL
                spacing: Units.spacingL

                Text {
                    objectName: "fileEditorPosition"
                    text: I18n.format("workspace.files.position", undefined, [root.panel.display.cursorLine, root.panel.display.cursorColumn])
                    font.family: "monospace"
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    text: "UTF-8"
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    text: root.panel.languageName
                    textFormat: Text.PlainText
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: root.panel.sizeText
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }

    // The components read this view's ids; Qt 6.4's Loader cannot load bound components.
    // qmllint disable unqualified
    Component {
        id: loading
        Item {
            BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }
    Component {
        id: editor
        CodeEditorView {
            panel: root.panel
            isReadOnly: false
        }
    }
    Component {
        id: readOnlyCode
        CodeEditorView {
            panel: root.panel
            isReadOnly: true
        }
    }
    Component {
        id: markdown
        MarkdownPreviewView {
            panel: root.panel
            webContext: root.webContext
        }
    }
    Component {
        id: html
        HTMLPreviewView {
            filePath: root.panel.filePath
        }
    }
    Component {
        id: file
        FilePreview {
            panel: root.panel
        }
    }
    // qmllint enable unqualified

    // Ctrl stands for the platform's command key.
    Shortcut {
        sequences: ["Ctrl+S"]
        enabled: root.inEditor && root.visible
        onActivated: root.panel.save()
    }
    Shortcut {
        sequences: ["Ctrl++", "Ctrl+="]
        enabled: root.inEditor && root.visible
        onActivated: root.panel.display.increaseFont()
    }
    Shortcut {
        sequences: ["Ctrl+-"]
        enabled: root.inEditor && root.visible
        onActivated: root.panel.display.decreaseFont()
    }
    Shortcut {
        sequences: ["Ctrl+F"]
        enabled: root.visible && !root.panel.isLoading
        onActivated: root.panel.find()
    }

    // Made at the first question, then kept: it follows the panel's later questions itself.
    FileLoader {
        file: Qt.resolvedUrl("UnsavedChangesDialog.qml")
        isWanted: root.panel.closing.showDiscardConfirm
        keepsItem: true
        initialProperties: ({ panel: Qt.binding(() => root.panel) })
    }
}
