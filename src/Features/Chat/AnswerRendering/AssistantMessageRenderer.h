#pragma once

#include "Features/Chat/AnswerRendering/MessageTextItem.h"
#include "Features/Markdown/MarkdownRichText.h"

#include <QColor>
#include <QObject>
#include <QCoroTask>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

// What the assistant message view asks of C++: which render mode an answer
// gets, its rich text, and where an activated link may go.
class AssistantMessageRenderer : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qsizetype richPieceLength = 600;
    static constexpr qsizetype plainPieceLength = 2000;
    static constexpr qsizetype plainTailLength = 300;

    enum class RenderMode { PlainText, CrossBlockSelection, WebView, MarkdownView };
    Q_ENUM(RenderMode)

    enum class LinkAction { OpenExternally, OpenFileReference, Drop };
    Q_ENUM(LinkAction)

    explicit AssistantMessageRenderer(QObject *parent = nullptr);

    static RenderMode renderMode(const QString &content, bool isStreaming, bool allowsRichMarkdown,
                                 bool prefersFullMessageSelection);
    static QString logValue(RenderMode mode);
    static LinkAction linkAction(const QUrl &url);

    // The message's text is read here, in C++: views hand over the message,
    // not its text, which a script would copy.
    Q_INVOKABLE AssistantMessageRenderer::RenderMode modeFor(const MessageTextItem *message, bool isStreaming,
                                                             bool allowsRichMarkdown, bool prefersFullMessageSelection) const;
    Q_INVOKABLE void logRenderMode(AssistantMessageRenderer::RenderMode mode, const MessageTextItem *message,
                                   bool isStreaming, bool allowsRichMarkdown) const;
    // The colours dress code blocks, quotes, links and table rules for the
    // current appearance. Built once per text and colours: a row shown
    // again reuses it.
    Q_INVOKABLE QString richText(const QString &content, const QString &workspaceRootPath,
                                 const QColor &codeBackground, const QColor &quoteBar, const QColor &link,
                                 const QColor &tableRule) const;
    // The same rich text cut between top-level blocks into pieces of about
    // `richPieceLength` bytes of Markdown or more, for an AnswerBlockColumn.
    static QStringList richTextPieces(const QString &content, const QString &workspaceRootPath,
                                      const MarkdownRichText::Palette &palette);
    // Whether richTextPieces() has these pieces at hand; when not, they are
    // built on a worker and richTextPiecesReady() follows, so a reply that
    // finishes can keep its draft on screen meanwhile instead of stalling a
    // frame with the build.
    Q_INVOKABLE bool prepareRichTextPieces(const MessageTextItem *message, const QString &workspaceRootPath,
                                           const QColor &codeBackground, const QColor &quoteBar, const QColor &link,
                                           const QColor &tableRule);
    // A streaming reply cut at line ends into pieces of at least
    // `minimumLength` characters, and a last one that is still growing. A
    // line that runs on to half as much again is cut inside, after its last
    // space there or else between two characters, so no piece grows much
    // past that. Cuts depend on the text before them only, so a piece once
    // finished stays the same while the reply grows; joined, the pieces are
    // the text (a piece cut at a line end keeps it).
    static QStringList plainTextPieces(const QString &content, qsizetype minimumLength);
    // The growing piece of a streaming reply as its settled lines and a tail
    // of at least `minimumLength` characters past the last of them, cut at
    // line ends only (a cut inside a line would show as a line break); one
    // part while no such line end has text after it. Cuts depend on the
    // text before them only, so the settled part only grows.
    static QStringList settledAndTail(const QString &piece, qsizetype minimumLength);
    Q_INVOKABLE QString linkified(const QString &content, const QString &workspaceRootPath) const;
    Q_INVOKABLE QString strippingCodeFences(const QString &text) const;
    // Opens an activated link: web and mail links in the default handler,
    // file links through fileReferenceRequested when the caller opens files
    // itself, else in their default app; every other scheme is dropped.
    // Returns whether the link was opened.
    Q_INVOKABLE bool openLink(const QString &link, const QString &workspaceRootPath, bool callerOpensFiles);

Q_SIGNALS:
    void fileReferenceRequested(const QString &path);
    void richTextPiecesReady();

private:
    // Where a piece from `start` is cut inside a line: after the last space
    // from `earliest` to `limit`, else at `limit`, moved to a grapheme
    // boundary; -1 while that boundary is not known yet.
    static qsizetype cutInsideLine(const QString &content, qsizetype start, qsizetype earliest, qsizetype limit);
    static constexpr qsizetype graphemeWindow = 256;
    QCoro::Task<> buildRichTextPieces(QString key, QString content, QString workspaceRootPath,
                                      MarkdownRichText::Palette palette);

    QSet<QString> m_piecesInBuild;
};
