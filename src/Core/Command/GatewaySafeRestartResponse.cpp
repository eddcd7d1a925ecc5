/*
 * Decodes the CLI's JSON answer to a safe restart and counts the work still active.
 * decodeCLIOutput() cuts the object out of the output and decodeObject() reads it field by field
 * through small typed readers. Each reader returns either a value or an error text, and the first
 * error ends the decoding and reaches the caller unchanged. A caller therefore gets a complete
 * response whose "ok" is true, or a description of what failed.
 */
#include "GatewaySafeRestartResponse.h"

#include "Platform/JsonFieldReaders.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

using Failure = std::unexpected<QString>;

QString missingKey(const QString &key)
{
    return QStringLiteral("No value associated with key \"%1\"").arg(key);
}

QString wrongType(const QString &key)
{
    return QStringLiteral("Value of key \"%1\" has the wrong type").arg(key);
}

std::expected<bool, QString> requiredBool(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return Failure(missingKey(key));
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return Failure(wrongType(key));
    return value.toBool();
}

std::expected<QJsonObject, QString> requiredObject(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return Failure(missingKey(key));
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return Failure(wrongType(key));
    return value.toObject();
}

// The two layers differ: an error means the key holds something other than a string, while success
// with an empty optional means it is missing or null.
std::expected<std::optional<QString>, QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // value() gives undefined for a missing key, so absence and an explicit null are treated
    // alike.
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>{};
    if (!value.isString())
        return Failure(wrongType(key));
    return std::optional<QString>{value.toString()};
}

std::expected<std::optional<qint64>, QString> optionalInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<qint64>{};
    const auto number = JsonFieldReaders::safeIntegerValue(value);
    // A number the reader doesn't accept as an integer is reported as a wrong type, not silently
    // dropped.
    if (!number)
        return Failure(wrongType(key));
    return number;
}

std::expected<GatewaySafeRestartDisposition, QString> disposition(const QJsonObject &object)
{
    if (!object.contains(QStringLiteral("result")))
        return Failure(missingKey(QStringLiteral("result")));
    // toString() gives an empty string for a value that isn't a string, so a number here ends in
    // the same error as an unknown word.
    const QString text = object.value(QStringLiteral("result")).toString();
    if (text == QLatin1String("scheduled"))
        return GatewaySafeRestartDisposition::Scheduled;
    if (text == QLatin1String("deferred"))
        return GatewaySafeRestartDisposition::Deferred;
    if (text == QLatin1String("coalesced"))
        return GatewaySafeRestartDisposition::Coalesced;
    return Failure(QStringLiteral("Cannot initialize GatewaySafeRestartDisposition from \"result\""));
}

std::expected<GatewaySafeRestartResponse::Preflight::Counts, QString> counts(const QJsonObject &object)
{
    GatewaySafeRestartResponse::Preflight::Counts counts;
    // Pairs each JSON key with the address of its field in the local result, so one loop fills
    // them all. A new count needs its line here, and in the sum of activeCount() if it is to be
    // added there.
    const std::pair<const char *, std::optional<qint64> *> fields[] = {
        {"queueSize", &counts.queueSize},   {"pendingReplies", &counts.pendingReplies},
        {"embeddedRuns", &counts.embeddedRuns}, {"cronRuns", &counts.cronRuns},
        {"activeTasks", &counts.activeTasks}, {"totalActive", &counts.totalActive},
    };
    for (const auto &[key, field] : fields) {
        // An absent count is no error; its field stays empty, which activeCount() tells apart from
        // a total of 0.
        const auto value = optionalInteger(object, QString::fromLatin1(key));
        if (!value)
            return Failure(value.error());
        *field = *value;
    }
    return counts;
}

std::expected<GatewaySafeRestartResponse, QString> decodeObject(const QJsonObject &object)
{
    GatewaySafeRestartResponse response;
    // The order of the reads decides which error is reported: an answer with "ok" false and no
    // "result" fails for the missing key, not as a refused restart.
    const auto ok = requiredBool(object, QStringLiteral("ok"));
    if (!ok)
        return Failure(ok.error());
    response.ok = *ok;
    const auto kind = disposition(object);
    if (!kind)
        return Failure(kind.error());
    response.disposition = *kind;
    const auto message = optionalString(object, QStringLiteral("message"));
    if (!message)
        return Failure(message.error());
    response.message = *message;

    // "preflight" and its "counts" must both be present as objects, even though each single count
    // may be missing.
    const auto preflight = requiredObject(object, QStringLiteral("preflight"));
    if (!preflight)
        return Failure(preflight.error());
    const auto safe = requiredBool(*preflight, QStringLiteral("safe"));
    if (!safe)
        return Failure(safe.error());
    response.preflight.safe = *safe;
    const auto countsObject = requiredObject(*preflight, QStringLiteral("counts"));
    if (!countsObject)
        return Failure(countsObject.error());
    const auto decodedCounts = counts(*countsObject);
    if (!decodedCounts)
        return Failure(decodedCounts.error());
    response.preflight.counts = *decodedCounts;
    const auto summary = optionalString(*preflight, QStringLiteral("summary"));
    if (!summary)
        return Failure(summary.error());
    response.preflight.summary = *summary;
    return response;
}

} // namespace

qint64 GatewaySafeRestartResponse::activeCount() const
{
    const Preflight::Counts &c = preflight.counts;
    // A given total wins even when it is 0 and the other counts are not; a total of -2 gives 0.
    if (c.totalActive)
        return std::max<qint64>(0, *c.totalActive);
    qint64 sum = 0;
    // Each part is raised to 0 before adding, so a negative one can't hide others: queueSize 2,
    // pendingReplies -1 and cronRuns 3 give 5.
    for (const auto &part : {c.queueSize, c.pendingReplies, c.embeddedRuns, c.cronRuns, c.activeTasks})
        sum += std::max<qint64>(0, part.value_or(0));
    return sum;
}

std::expected<GatewaySafeRestartResponse, QString> GatewaySafeRestartResponse::decodeCLIOutput(const QString &output)
{
    // Log lines around the JSON are tolerated as long as they hold no braces; a brace in them
    // widens the cut and the parse fails.
    const qsizetype first = output.indexOf(QLatin1Char('{'));
    const qsizetype last = output.lastIndexOf(QLatin1Char('}'));
    // The order check covers text such as "} {", where the length computed below would be
    // negative.
    if (first < 0 || last < 0 || last < first)
        return Failure(QStringLiteral("Safe restart did not return JSON"));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output.mid(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Failure(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    auto response = decodeObject(document.object());
    // Checked only after full decoding, so a malformed refusal reports its format error instead.
    if (response && !response->ok)
        return Failure(QStringLiteral("Safe restart was not accepted"));
    return response;
}
