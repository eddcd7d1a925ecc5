/*
 * Builds one-line key=value records and writes them to named Qt logging categories. info(),
 * warning() and critical() send the phase and fields through formatLine(), which appends the time
 * since the object was made or restartClock() was last called. The categories live in one
 * mutex-guarded map shared by the program, so a PhaseLog needs only a pointer to its own.
 */
#include "PhaseLog.h"

#include <QLoggingCategory>
#include <QMutex>
#include <map>
#include <memory>

namespace {
// An empty value is written as a pair of quotes, so the key still shows one; say "hi" becomes "say
// \"hi\"".
QString quotedIfNeeded(const QString &value)
{
    if (!value.isEmpty() && !value.contains(QLatin1Char(' ')) && !value.contains(QLatin1Char('"')))
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One category per name for the whole program, whoever asks for it.
const QLoggingCategory &registered(const QByteArray &name, QtMsgType enabledFrom)
{
    // QLoggingCategory keeps the name pointer; map nodes never move, so the names live here.
    static QMutex mutex;
    static std::map<QByteArray, std::unique_ptr<QLoggingCategory>> categories;
    QMutexLocker lock(&mutex);
    // try_emplace leaves an existing entry alone, so enabledFrom counts only for the first caller
    // of a name.
    auto [it, inserted] = categories.try_emplace(name);
    if (inserted)
        it->second = std::make_unique<QLoggingCategory>(it->first.constData(), enabledFrom);
    return *it->second;
}

QByteArray categoryName(const char *component)
{
    return QByteArrayLiteral("com.orvane.installer.") + component;
}
}

PhaseLog::PhaseLog(const char *component)
    : m_category(&categoryFor(component))
{
    m_clock.start();
}

const QLoggingCategory &PhaseLog::categoryFor(const char *component)
{
    return registered(categoryName(component), QtDebugMsg);
}

const QLoggingCategory &PhaseLog::traceCategoryFor(const char *component)
{
    return registered(categoryName(component) + ".trace", QtInfoMsg);
}

bool PhaseLog::isSecretKey(const QString &key)
{
    // The markers are lower case and match anywhere in the key: accessToken and max_tokens both
    // contain token, so both are redacted.
    const QString lower = key.toLower();
    static const char *const markers[] = {"token", "signature", "secret", "password", "apikey", "api_key", "privatekey"};
    for (const char *marker : markers) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

QString PhaseLog::formatLine(const QString &phase, const QList<LogField> &fields, qint64 elapsedMs)
{
    // Phase copy with a field a holding b c, after 12 ms, gives: phase=copy a="b c" elapsed_ms=12
    return formatFields(phase, fields) + QStringLiteral(" elapsed_ms=") + QString::number(elapsedMs);
}

QString PhaseLog::formatFields(const QString &phase, const QList<LogField> &fields)
{
    QString line = QStringLiteral("phase=") + phase;
    for (const LogField &field : fields) {
        const QString value = isSecretKey(field.key) ? QStringLiteral("<redacted>") : quotedIfNeeded(field.value);
        line += QLatin1Char(' ') + field.key + QLatin1Char('=') + value;
    }
    return line;
}

void PhaseLog::info(const QString &phase, const QList<LogField> &fields) const
{
    // noquote() keeps QDebug from wrapping the whole line in quotes and escaping those already in
    // it.
    qCInfo(category()).noquote() << formatLine(phase, fields, elapsedMs());
}

void PhaseLog::warning(const QString &phase, const QList<LogField> &fields) const
{
    qCWarning(category()).noquote() << formatLine(phase, fields, elapsedMs());
}

void PhaseLog::critical(const QString &phase, const QList<LogField> &fields) const
{
    qCCritical(category()).noquote() << formatLine(phase, fields, elapsedMs());
}

void PhaseLog::restartClock()
{
    m_clock.restart();
}

qint64 PhaseLog::elapsedMs() const
{
    return m_clock.elapsed();
}
