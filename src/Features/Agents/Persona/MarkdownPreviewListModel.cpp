#include "MarkdownPreviewListModel.h"

#include "Features/Agents/Persona/MarkdownPreviewClassifier.h"

void MarkdownPreviewListModel::setMarkdown(const QString &markdown)
{
    if (m_markdown == markdown && !m_blocks.isEmpty())
        return;
    m_markdown = markdown;
    rebuild();
    Q_EMIT markdownChanged();
}

void MarkdownPreviewListModel::setCodeBackground(const QColor &colour)
{
    if (m_codeBackground == colour)
        return;
    m_codeBackground = colour;
    rebuild();
    Q_EMIT codeBackgroundChanged();
}

void MarkdownPreviewListModel::rebuild()
{
    const QString background = m_codeBackground.isValid() ? m_codeBackground.name(QColor::HexArgb) : QString();
    beginResetModel();
    m_blocks = MarkdownPreviewClassifier::parseLines(m_markdown, background);
    endResetModel();
}

int MarkdownPreviewListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant MarkdownPreviewListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MarkdownPreviewBlock &block = m_blocks.at(index.row());
    switch (role) {
    case KindRole:
        return int(block.kind);
    case ContentRole:
        return block.text;
    case MarkerRole:
        return block.marker;
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownPreviewListModel::roleNames() const
{
    return {{KindRole, "kind"}, {ContentRole, "content"}, {MarkerRole, "marker"}};
}
