#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace MarkdownPreviewBlockKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(MarkdownPreviewBlockKind)

// What one line (or fenced block) of a workspace file shows as.
enum class Kind {
    EmptyText,
    Spacer,
    Heading1,
    Heading2,
    Heading3,
    Rule,
    Bullet,
    Numbered,
    Quote,
    Paragraph,
    Code,
};
Q_ENUM_NS(Kind)
} // namespace MarkdownPreviewBlockKinds

// One element of a workspace file's preview, with its text ready to show:
// rich text for the styled kinds, plain text for code blocks.
struct MarkdownPreviewBlock
{
    using Kind = MarkdownPreviewBlockKinds::Kind;

    Kind kind = Kind::Paragraph;
    // Rich text with every character of the file escaped; plain text for code.
    QString text;
    // The number, full stop and following blanks of a numbered item, as written.
    QString marker;

    friend bool operator==(const MarkdownPreviewBlock &, const MarkdownPreviewBlock &) = default;
};
