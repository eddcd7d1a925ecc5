/*
 * Scans text line by line for fixed marker phrases and returns the chosen line cleaned up for
 * display. Both searches share the matching and present(); they differ in their markers and in the
 * end they start from.
 */
#include "GatewayFailureReasonParser.h"

#include "Platform/TextBoundaries.h"

#include <QStringList>

namespace {

const QStringList &causeMarkers()
{
    // Matching is case-sensitive, which is why some phrases are listed in two spellings.
    static const QStringList markers{
        QStringLiteral("Invalid config"), QStringLiteral("Reason:"),       QStringLiteral("refusing"),
        QStringLiteral("Refusing"),       QStringLiteral("not allowed"),   QStringLiteral("failed to"),
        QStringLiteral("Failed to"),      QStringLiteral("is required (current:"), QStringLiteral("Node.js"),
        QStringLiteral("runtime is unsupported"),
    };
    return markers;
}

const QStringList &runtimeMarkers()
{
    static const QStringList markers{QStringLiteral("is required (current:"), QStringLiteral("runtime is unsupported")};
    return markers;
}

bool matches(const QString &line, const QStringList &markers)
{
    for (const QString &marker : markers) {
        if (line.contains(marker))
            return true;
    }
    return false;
}

QStringList nonEmptyLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

constexpr int maximumCharacters = 300;

} // namespace

std::optional<QString> GatewayFailureReasonParser::firstCause(const QString &logText)
{
    const QStringList lines = nonEmptyLines(logText);
    // Goes backwards, so the newest matching line of an appended log wins over older failures.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (matches(*it, causeMarkers()))
            return present(*it);
    }
    return std::nullopt;
}

std::optional<QString> GatewayFailureReasonParser::unsupportedRuntimeCause(const QString &output)
{
    for (const QString &line : nonEmptyLines(output)) {
        if (matches(line, runtimeMarkers()))
            return present(line);
    }
    return std::nullopt;
}

QString GatewayFailureReasonParser::present(const QString &line)
{
    QString text = line;
    // Drops everything up to the first "] ": "12:00 [gateway] Reason: busy" becomes "Reason:
    // busy". A second bracketed tag would stay.
    const qsizetype bracket = text.indexOf(QStringLiteral("] "));
    if (bracket >= 0)
        text = text.mid(bracket + 2);
    // This replaces a backslash followed by the letter n, as found in escaped log text; real line
    // breaks were already split away.
    text.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    text = text.trimmed();
    return truncatedToCharacters(text, maximumCharacters);
}
