#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the emergency force repair did, one localized line per step.
struct ForceRepairReport
{
    struct Step
    {
        QString key; // "repair.step.*"
        QStringList arguments;

        bool operator==(const Step &) const = default;
    };

    using Translator = std::function<QString(const QString &key, const QStringList &arguments)>;

    QList<Step> entries;
    bool success = true;

    void append(const QString &key, const QStringList &arguments = {}) { entries.append({key, arguments}); }
    void fail(const QString &key, const QStringList &arguments = {})
    {
        append(key, arguments);
        success = false;
    }
    QStringList keys() const;
    // The localized lines, in the order the steps ran.
    QStringList steps() const;

    // Set by the app to the string tables; until then a line is its key
    // followed by its arguments.
    static void setTranslator(Translator translator);
};
