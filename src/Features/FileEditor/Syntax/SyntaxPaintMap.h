#pragma once

#include "Features/FileEditor/Syntax/SyntaxRule.h"

#include <QList>
#include <QString>

// The colour of every UTF-16 unit of a document: each rule in order paints
// all of its matches, later rules over earlier ones. Pure text work, safe on
// a worker thread.
class SyntaxPaintMap
{
public:
    SyntaxPaintMap() = default;

    static SyntaxPaintMap build(const QString &text, const QList<SyntaxRule> &rules);
    static SyntaxPaintMap build(const QString &text, const QString &fileExtension);

    qsizetype size() const { return m_roles.size(); }
    SyntaxRole roleAt(qsizetype position) const;
    const QList<SyntaxRole> &roles() const { return m_roles; }

    // Keeps the map in step with an edit: removed units go, added ones are uncoloured.
    void splice(qsizetype position, qsizetype removed, qsizetype added);
    // The first and one past the last position whose colour differs between
    // two maps of the same document; an empty range when they agree.
    static std::pair<qsizetype, qsizetype> differingRange(const SyntaxPaintMap &a, const SyntaxPaintMap &b);

private:
    QList<SyntaxRole> m_roles;
};
