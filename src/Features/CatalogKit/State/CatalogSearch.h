#pragma once

#include <QString>
#include <QStringList>

// A catalog page's search: the query, trimmed and lower-cased, must occur as
// one piece in an entry's texts joined by single spaces, so it may run from
// one field into the next. Letter case does not count; accents do, and
// canonically equivalent forms match.
class CatalogSearch
{
public:
    explicit CatalogSearch(const QString &searchText);

    // A blank query matches everything without looking at the fields.
    bool isBlank() const { return m_query.isEmpty(); }
    // Over an entry's fields as foldedText gives them, made once per entry.
    bool matches(const QString &foldedFields) const;
    bool matches(const QStringList &fields) const { return isBlank() || matches(foldedText(fields)); }
    // The fields joined by single spaces, lower-cased and composed, as the query is held.
    static QString foldedText(const QStringList &fields);

private:
    QString m_query;
};
