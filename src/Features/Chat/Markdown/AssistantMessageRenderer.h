#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// What the assistant message view asks of C++: which render mode an answer
// gets, its rich text, and where an activated link may go.
class AssistantMessageRenderer : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum class RenderMode { PlainText, CrossBlockSelection, WebView, MarkdownView };
    Q_ENUM(RenderMode)

    enum class LinkAction { OpenExternally, OpenFileReference, Drop };
    Q_ENUM(LinkAction)

    explicit AssistantMessageRenderer(QObject *parent = nullptr);

    static RenderMode renderMode(const QString &content, bool isStreaming, bool allowsRichMarkdown,
                                 bool prefersFullMessageSelection);
    static QString logValue(RenderMode mode);
    static LinkAction linkAction(const QUrl &url);

    Q_INVOKABLE AssistantMessageRenderer::RenderMode modeFor(const QString &content, bool isStreaming,
                                                             bool allowsRichMarkdown, bool prefersFullMessageSelection) const;
    Q_INVOKABLE void logRenderMode(AssistantMessageRenderer::RenderMode mode, const QString &content, bool isStreaming,
                                   bool allowsRichMarkdown) const;
    // The colours dress code blocks, quotes, links and table rules for the
    // current appearance. Built once per text and colours: a row shown
    // again reuses it.
    Q_INVOKABLE QString richText(const QString &content, const QString &workspaceRootPath,
                                 const QColor &codeBackground, const QColor &quoteBar, const QColor &link,
                                 const QColor &tableRule) const;
    Q_INVOKABLE QString linkified(const QString &content, const QString &workspaceRootPath) const;
    Q_INVOKABLE QString strippingCodeFences(const QString &text) const;
    // Opens an activated link: web and mail links in the default handler,
    // file links through fileReferenceRequested when the caller opens files
    // itself, else in their default app; every other scheme is dropped.
    // Returns whether the link was opened.
    Q_INVOKABLE bool openLink(const QString &link, const QString &workspaceRootPath, bool callerOpensFiles);

Q_SIGNALS:
    void fileReferenceRequested(const QString &path);
};
