import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
import Zorvath.DesignSystem

// One assistant answer inside its bubble: plain text while it streams, then
// the mode the renderer picks (cross-block selection, web view or Markdown).
Item {
    id: root

    // The message holds the text: this view reads it in C++ only, so a long
    // reply never becomes a script string on its way here.
    required property MessageTextItem message
    required property bool isStreaming
    property bool allowsRichMarkdown: false
    property bool prefersFullMessageSelection: false
    property string workspaceRootPath: ""
    property var onOpenFileReference: null
    // Shared by every web view; without it rich answers use the Markdown view.
    property MarkdownWebContext webContext: null

    // A reply that streamed keeps its draft until its rich text is built on
    // a worker; an answer shown finished builds it at once.
    property bool showsDraft: false
    // A streaming reply is plain text whatever it holds: its text is not read
    // here, so a delta does not pass it through JavaScript once more.
    readonly property int renderMode: {
        if (isStreaming)
            return AssistantMessageRenderer.PlainText
        const mode = chooseMode(message, false, allowsRichMarkdown, prefersFullMessageSelection, webContext)
        return mode === AssistantMessageRenderer.MarkdownView && showsDraft && !richTextReady(message, workspaceRootPath)
            ? AssistantMessageRenderer.PlainText : mode
    }

    implicitHeight: loader.implicitHeight

    onRenderModeChanged: if (renderMode !== AssistantMessageRenderer.WebView && webContext) webContext.releaseWebView(root)

    // A rich answer falls back to the Markdown view when all web views are taken.
    function chooseMode(shown, streaming, allowsRich, fullSelection, context) {
        const mode = messageRenderer.modeFor(shown, streaming, allowsRich && context !== null, fullSelection)
        if (mode === AssistantMessageRenderer.WebView && !context.reserveWebView(root))
            return messageRenderer.modeFor(shown, streaming, false, fullSelection)
        return mode
    }

    onIsStreamingChanged: if (isStreaming) showsDraft = true
    Component.onCompleted: if (isStreaming) showsDraft = true

    // In the colours MarkdownTextView dresses the answer in.
    function richTextReady(shown, workspace) {
        return messageRenderer.prepareRichTextPieces(shown, workspace, AppAppearance.controlFillColor,
                                                     AppAppearance.tertiaryLabelColor, AppAppearance.infoColor,
                                                     AppAppearance.separatorColor)
    }

    AssistantMessageRenderer {
        id: messageRenderer
        onFileReferenceRequested: path => root.onOpenFileReference(path)
        onRichTextPiecesReady: root.showsDraft = false
    }

    function openLink(link) {
        messageRenderer.openLink(link, root.workspaceRootPath, typeof root.onOpenFileReference === "function")
    }

    Loader {
        id: loader
        width: root.width
        sourceComponent: {
            switch (root.renderMode) {
            case AssistantMessageRenderer.PlainText: return plainText
            case AssistantMessageRenderer.CrossBlockSelection: return crossBlock
            case AssistantMessageRenderer.WebView: return webView
            default: return markdownView
            }
        }
        onLoaded: messageRenderer.logRenderMode(root.renderMode, root.message, root.isStreaming, root.allowsRichMarkdown)
    }

    // The modes read this view's ids; Qt 6.4's Loader cannot load bound components.
    // qmllint disable unqualified
    Component {
        id: plainText
        // The streaming text is cut at line ends (inside a line, at a bounded
        // length): finished pieces keep their layout and only the last piece
        // grows, at its end only.
        AnswerBlockColumn {
            format: AnswerBlockColumn.PlainText
            font.pixelSize: Units.fontBody
            source: StreamingTextPieces {
                message: root.message
            }
            delegate: Component {
                TextEdit {
                    id: streamingText
                    required property string piece
                    objectName: "plainText"
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                    selectionColor: AppAppearance.selectionBackgroundColor
                    selectedTextColor: AppAppearance.labelColor
                    StreamingTextFeed {
                        document: streamingText.textDocument
                        text: streamingText.piece
                    }
                    ShapedTextKeeper {
                        document: streamingText.textDocument
                    }
                }
            }
        }
    }

    Component {
        id: crossBlock
        CrossBlockSelectableMessageText {
            content: root.message.content
            workspaceRootPath: root.workspaceRootPath
            renderer: messageRenderer
            onLinkActivated: link => root.openLink(link)
        }
    }

    Component {
        id: markdownView
        MarkdownTextView {
            message: root.message
            workspaceRootPath: root.workspaceRootPath
            onLinkActivated: link => root.openLink(link)
        }
    }

    // Made from its file once an answer needs it: that view imports the web
    // engine, which would otherwise load with the first reply shown.
    Component {
        id: webView
        Loader {
            id: webViewLoader
            Component.onCompleted: setSource(Qt.resolvedUrl("SelectableMarkdownView.qml"), {
                content: root.message.content,
                copyFallbackText: root.message.content,
                webContext: root.webContext
            })
            Binding {
                target: webViewLoader.item
                property: "content"
                value: root.message.content
                when: webViewLoader.status === Loader.Ready
            }
            Binding {
                target: webViewLoader.item
                property: "copyFallbackText"
                value: root.message.content
                when: webViewLoader.status === Loader.Ready
            }
            Connections {
                target: webViewLoader.item
                ignoreUnknownSignals: true
                function onLinkActivated(link) { root.openLink(link) }
            }
        }
    }
    // qmllint enable unqualified
}
