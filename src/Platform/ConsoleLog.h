#pragma once

#include <QString>

class QLoggingCategory;

// Console lines of one component: "[<component>] <text>" in the component's
// category (see PhaseLog), so the bracketed tag is written in one place.
class ConsoleLog
{
public:
    explicit ConsoleLog(const char *component);

    void info(const QString &text) const;
    void warning(const QString &text) const;

    const QLoggingCategory &category() const { return *m_category; }

private:
    const QLoggingCategory *m_category;
    QString m_tag;
};
