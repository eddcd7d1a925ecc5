/*
 * Exposes the parsed blocks to QML as rows with a kind, a content and a marker. Setting the text
 * or the code background runs rebuild, which parses the whole text again and merges the result
 * into the rows; the colour matters there because it is written into the rendered text of inline
 * code.
 */
#pragma once

#include "Features/Agents/Persona/MarkdownPreviewBlock.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The preview blocks of one Markdown text, brought up to date whenever the text changes.
class MarkdownPreviewListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY codeBackgroundChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, ContentRole, MarkerRole };

    using QAbstractListModel::QAbstractListModel;

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);
    QColor codeBackground() const { return m_codeBackground; }
    void setCodeBackground(const QColor &colour);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void markdownChanged();
    void codeBackgroundChanged();

private:
    // The update is handed this model, and QAbstractItemModel keeps its row-change methods
    // protected.
    friend class KeyedRowsUpdate;
    void rebuild();

    QString m_markdown;
    QColor m_codeBackground;
    QList<MarkdownPreviewBlock> m_blocks;
};
