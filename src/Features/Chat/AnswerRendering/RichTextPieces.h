#pragma once

#include "Features/Chat/AnswerRendering/AnswerPieceSource.h"

#include <QColor>
#include <QQmlParserStatus>

// A finished answer's rich text cut between its blocks, for an
// AnswerBlockColumn, in the colours that dress code blocks, quotes, links and
// table rules. Read from its message in C++, so the answer never passes
// through the script engine; built from the renderer's cache when a worker
// has built it already.
class RichTextPieces : public AnswerPieceSource, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString workspaceRootPath READ workspaceRootPath WRITE setWorkspaceRootPath NOTIFY workspaceRootPathChanged)
    Q_PROPERTY(QColor codeBackground MEMBER m_codeBackground WRITE setCodeBackground NOTIFY coloursChanged)
    Q_PROPERTY(QColor quoteBar MEMBER m_quoteBar WRITE setQuoteBar NOTIFY coloursChanged)
    Q_PROPERTY(QColor link MEMBER m_link WRITE setLink NOTIFY coloursChanged)
    Q_PROPERTY(QColor tableRule MEMBER m_tableRule WRITE setTableRule NOTIFY coloursChanged)

public:
    explicit RichTextPieces(QObject *parent = nullptr);

    QString workspaceRootPath() const;
    void setWorkspaceRootPath(const QString &path);
    void setCodeBackground(const QColor &colour);
    void setQuoteBar(const QColor &colour);
    void setLink(const QColor &colour);
    void setTableRule(const QColor &colour);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void workspaceRootPathChanged();
    void coloursChanged();

protected:
    void rebuild() override;

private:
    void setColour(QColor &member, const QColor &colour);

    QString m_workspaceRootPath;
    QColor m_codeBackground;
    QColor m_quoteBar;
    QColor m_link;
    QColor m_tableRule;
    bool m_complete = true;
};
