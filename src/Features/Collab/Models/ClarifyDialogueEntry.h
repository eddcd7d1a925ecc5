#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// One line of the clarification dialogue: the user's words ("user") or the
// commander's ("commander").
struct ClarifyDialogueEntry
{
    qint64 id = 0;
    QString role;
    QString content;

    QJsonObject toJson() const;
    static std::expected<ClarifyDialogueEntry, QString> fromJson(const QJsonObject &object);

    friend bool operator==(const ClarifyDialogueEntry &, const ClarifyDialogueEntry &) = default;
};

// The same line as the controller publishes it; the record, its fields and
// its JSON form are the stored line's.
using ClarifyEntry = ClarifyDialogueEntry;
