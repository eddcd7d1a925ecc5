#pragma once

#include "Localization/I18n.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CatalogPageContentType {
Q_NAMESPACE
QML_NAMED_ELEMENT(CatalogContentState)

// What the content area of the current mode shows.
enum class State { Loading, Empty, List };
Q_ENUM_NS(State)
} // namespace CatalogPageContentType

// The content area of one mode: a loading or empty state with its texts, or the rows.
template <typename Row>
struct CatalogPageContent
{
    using State = CatalogPageContentType::State;

    State state = State::List;
    // The loading text, or the empty state's title.
    QString text;
    QString symbol;
    // The empty state's detail; empty for none.
    QString detail;
    QList<Row> rows;

    // The texts by their keys in the string tables.
    static CatalogPageContent loading(const char *textKey) { return {State::Loading, tableText(textKey), {}, {}, {}}; }
    static CatalogPageContent empty(const char *symbol, const char *titleKey, const QString &detail = QString())
    {
        return {State::Empty, tableText(titleKey), QString::fromLatin1(symbol), detail, {}};
    }
    static CatalogPageContent list(QList<Row> rows) { return {State::List, {}, {}, {}, std::move(rows)}; }

    // A header over its rows, a divider between neighbouring rows.
    static void appendGroup(QList<Row> &rows, Row header, QList<Row> groupRows)
    {
        rows.append(std::move(header));
        for (qsizetype i = 0; i < groupRows.size(); ++i) {
            groupRows[i].showsDivider = i + 1 < groupRows.size();
            rows.append(std::move(groupRows[i]));
        }
    }

private:
    static QString tableText(const char *key) { return I18n::t(QString::fromLatin1(key)); }
};
