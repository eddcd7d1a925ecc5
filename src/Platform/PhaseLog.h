#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

class QLoggingCategory;

struct LogField
{
    QString key;
    QString value;
};

// Structured log lines for one component: category
// "com.orvane.installer.<component>", lines "phase=<step> key=value …
// elapsed_ms=<n>". Values of secret-looking keys are never written.
class PhaseLog
{
public:
    explicit PhaseLog(const char *component);

    void info(const QString &phase, const QList<LogField> &fields = {}) const;
    void warning(const QString &phase, const QList<LogField> &fields = {}) const;
    void critical(const QString &phase, const QList<LogField> &fields = {}) const;
    void restartClock();
    qint64 elapsedMs() const;

    const QLoggingCategory &category() const { return *m_category; }

    static const QLoggingCategory &categoryFor(const char *component);
    // "<component's category>.trace", for lines too frequent to write by
    // default: its debug lines are off unless a logging rule turns them on.
    static const QLoggingCategory &traceCategoryFor(const char *component);
    static QString formatLine(const QString &phase, const QList<LogField> &fields, qint64 elapsedMs);
    // The line without this log's elapsed time, for lines whose fields carry their own timings.
    static QString formatFields(const QString &phase, const QList<LogField> &fields);
    static bool isSecretKey(const QString &key);

private:
    const QLoggingCategory *m_category;
    QElapsedTimer m_clock;
};
