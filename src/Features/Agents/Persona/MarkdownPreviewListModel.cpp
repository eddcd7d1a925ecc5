#include "MarkdownPreviewListModel.h"

#include "Features/Agents/Persona/MarkdownPreviewClassifier.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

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
    // Blocks have no identity of their own: a block's kind and text stand for
    // it, so an edit replaces the blocks it touched and leaves the others in
    // place. The kind is part of it because a view picks a block's delegate
    // once: the empty-file marker kept as a blank line would still say "(empty)".
    KeyedRowsUpdate::apply(*this, m_blocks, MarkdownPreviewClassifier::parseLines(m_markdown, background),
                           [](const MarkdownPreviewBlock &block) {
                               return QString::number(int(block.kind)) + QLatin1Char(':') + block.text;
                           });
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
