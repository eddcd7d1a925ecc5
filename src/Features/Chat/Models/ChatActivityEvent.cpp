/*
 * Builds one summary line of work from a kind, a count and details, and converts it to a title, an
 * image name and JSON. The constructor and fromJson() both clean the details, raise low counts to
 * 1 and let the first cleaned detail serve as the single detail. They differ in the id: the
 * constructor derives it with an ordinal at the end, while fromJson() keeps a stored id and
 * derives one only when there is none.
 */
#include "Features/Chat/Models/ChatActivityEvent.h"

#include "Localization/I18n.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>

#include <array>

namespace {

struct KindInfo
{
    ChatActivityEvent::Kind kind;
    const char *image;
};

// infoFor() uses the enum's number as the index, so each row must stand at its kind's position. A
// kind added or moved in the enum needs the same change here, or images shift to the wrong kinds.
constexpr std::array kKinds{
    KindInfo{ChatActivityEvent::Kind::loadedTools, "wrench.and.screwdriver"},
    KindInfo{ChatActivityEvent::Kind::searchedCode, "magnifyingglass"},
    KindInfo{ChatActivityEvent::Kind::readFiles, "doc.text"},
    KindInfo{ChatActivityEvent::Kind::ranCommands, "terminal"},
    KindInfo{ChatActivityEvent::Kind::editedFiles, "pencil"},
    KindInfo{ChatActivityEvent::Kind::createdFiles, "doc.badge.plus"},
    KindInfo{ChatActivityEvent::Kind::selectedModel, "cpu"},
    KindInfo{ChatActivityEvent::Kind::agentUsed, "person.2"},
    KindInfo{ChatActivityEvent::Kind::agentRecruited, "person.crop.circle.badge.plus"},
    KindInfo{ChatActivityEvent::Kind::toolFailed, "exclamationmark.triangle"},
    KindInfo{ChatActivityEvent::Kind::progressUpdate, "text.alignleft"},
};

const KindInfo &infoFor(ChatActivityEvent::Kind kind)
{
    return kKinds[static_cast<size_t>(kind)];
}

// With "Read ", "file" and "files", a count of 1 gives "Read 1 file" and 3 gives "Read 3 files"; 0
// takes the plural too. The prefix brings its own trailing space.
QString counted(const char *prefix, qint64 count, const char *singular, const char *plural)
{
    return QString::fromLatin1(prefix) + QString::number(count) + QLatin1Char(' ')
        + QString::fromLatin1(count == 1 ? singular : plural);
}

// Keeps order and duplicates; only surrounding whitespace and blank entries go.
QStringList cleanedDetails(const QStringList &details)
{
    QStringList cleaned;
    for (const QString &detail : details) {
        const QString trimmed = detail.trimmed();
        if (!trimmed.isEmpty())
            cleaned.append(trimmed);
    }
    return cleaned;
}

// For a count of 2 and the details "a" and "b" this is the kind's raw value followed by "-2-a|b".
// Equal input gives an equal id, so the constructor adds an ordinal to tell such events apart.
QString eventId(ChatActivityEvent::Kind kind, qint64 count, const QStringList &details)
{
    return ChatActivityEvent::rawValue(kind) + QLatin1Char('-') + QString::number(count) + QLatin1Char('-')
        + details.join(QLatin1Char('|'));
}

// A missing or null key passes, which leaves fromJson() to choose its default; only a present
// value of another type is an error.
std::expected<void, QString> requireType(const QJsonObject &object, const char *key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull() || value.type() == type)
        return {};
    return std::unexpected(QStringLiteral("activity event key \"%1\" has the wrong type").arg(QLatin1String(key)));
}

} // namespace

QString ChatActivityEvent::rawValue(Kind kind)
{
    return ActivityEventKinds::rawValue(kind);
}

std::optional<ChatActivityEvent::Kind> ChatActivityEvent::kindFromRawValue(const QString &raw)
{
    return ActivityEventKinds::fromRawValue(raw);
}

QString ChatActivityEvent::systemImage(Kind kind)
{
    return QString::fromLatin1(infoFor(kind).image);
}

QString ChatActivityEvent::title(Kind kind, qint64 count)
{
    switch (kind) {
    case Kind::loadedTools: return counted("Loaded ", count, "tool", "tools");
    case Kind::searchedCode: return QStringLiteral("Searched code");
    case Kind::readFiles: return counted("Read ", count, "file", "files");
    case Kind::ranCommands: return counted("Ran ", count, "command", "commands");
    case Kind::editedFiles:
        return count == 1 ? QStringLiteral("Edited a file") : QStringLiteral("Edited %1 files").arg(count);
    case Kind::createdFiles: return counted("Created ", count, "file", "files");
    case Kind::selectedModel: return QStringLiteral("Selected model");
    case Kind::agentUsed: return counted("Used ", count, "agent", "agents");
    case Kind::agentRecruited: return counted("Recruited ", count, "agent", "agents");
    case Kind::toolFailed:
        return count == 1 ? QStringLiteral("Tool failed") : QStringLiteral("%1 tools failed").arg(count);
    case Kind::progressUpdate: return QStringLiteral("Progress update");
    }
    // Reached only by a value that is not one of the enumerators; leaving out a default case lets
    // the compiler warn when a new kind has no title.
    return {};
}

// Kinds whose wording depends on the count go through formatCount, the three with a fixed title
// through t. The English title goes along with each lookup and is the result for a value outside
// the enum.
QString ChatActivityEvent::localizedTitle(Kind kind, qint64 count)
{
    const QString english = title(kind, count);
    switch (kind) {
    case Kind::loadedTools: return I18n::formatCount(QStringLiteral("chat.activity.loadedTools"), english, count);
    case Kind::searchedCode: return I18n::t(QStringLiteral("chat.activity.searchedCode"), english);
    case Kind::readFiles: return I18n::formatCount(QStringLiteral("chat.activity.readFiles"), english, count);
    case Kind::ranCommands: return I18n::formatCount(QStringLiteral("chat.activity.ranCommands"), english, count);
    case Kind::editedFiles: return I18n::formatCount(QStringLiteral("chat.activity.editedFiles"), english, count);
    case Kind::createdFiles: return I18n::formatCount(QStringLiteral("chat.activity.createdFiles"), english, count);
    case Kind::selectedModel: return I18n::t(QStringLiteral("chat.activity.selectedModel"), english);
    case Kind::agentUsed: return I18n::formatCount(QStringLiteral("chat.activity.agentUsed"), english, count);
    case Kind::agentRecruited: return I18n::formatCount(QStringLiteral("chat.activity.agentRecruited"), english, count);
    case Kind::toolFailed: return I18n::formatCount(QStringLiteral("chat.activity.toolFailed"), english, count);
    case Kind::progressUpdate: return I18n::t(QStringLiteral("chat.activity.progressUpdate"), english);
    }
    return english;
}

ChatActivityEvent::ChatActivityEvent(Kind kind, qint64 count, const QStringList &details, qint64 ordinal)
    : kind(kind)
    , count(count < 2 ? 1 : count)
    , details(cleanedDetails(details))
{
    // The parameter hides the member of the same name, so "this->" is needed to read the cleaned
    // list instead of the raw argument.
    if (!this->details.isEmpty())
        detail = this->details.first();
    // Uses the corrected count, so an event made with a count of 0 has "-1-" in its id, matching
    // its count field.
    id = eventId(kind, this->count, this->details) + QLatin1Char('-') + QString::number(ordinal);
}

QJsonObject ChatActivityEvent::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("count"), count},
        {QStringLiteral("details"), QJsonArray::fromStringList(details)},
    };
    // An unset detail leaves its key out, while details is written even as an empty array.
    if (detail)
        object.insert(QStringLiteral("detail"), *detail);
    return object;
}

// Checks the types of all known keys first, then resolves each field; the first problem found ends
// the read with its message.
std::expected<ChatActivityEvent, QString> ChatActivityEvent::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("activity event is not an object"));
    const QJsonObject object = value.toObject();

    for (auto check : {requireType(object, "id", QJsonValue::String), requireType(object, "kind", QJsonValue::String),
                       requireType(object, "count", QJsonValue::Double),
                       requireType(object, "detail", QJsonValue::String),
                       requireType(object, "details", QJsonValue::Array)}) {
        if (!check)
            return std::unexpected(check.error());
    }

    // The kind has no default: a missing or null one reaches this lookup as an empty string.
    const auto kind = kindFromRawValue(object.value(QStringLiteral("kind")).toString());
    if (!kind)
        return std::unexpected(QStringLiteral("activity event has no known kind"));

    const QJsonValue countValue = object.value(QStringLiteral("count"));
    qint64 count = 1;
    // A missing or null count stays at 1, whereas a number such as 2.5 that is not an integer
    // fails the whole event.
    if (countValue.isDouble()) {
        const auto number = JsonFieldReaders::integerValue(countValue);
        if (!number)
            return std::unexpected(QStringLiteral("activity event count is not an integer"));
        count = *number;
    }

    std::optional<QString> storedDetail;
    if (object.value(QStringLiteral("detail")).isString())
        storedDetail = object.value(QStringLiteral("detail")).toString();

    QStringList rawDetails;
    const QJsonValue detailsValue = object.value(QStringLiteral("details"));
    // An array, even an empty one, takes precedence; the single detail fills the list only when
    // details is missing or null.
    if (detailsValue.isArray()) {
        for (const QJsonValue &item : detailsValue.toArray()) {
            if (!item.isString())
                return std::unexpected(QStringLiteral("activity event details must be strings"));
            rawDetails.append(item.toString());
        }
    } else if (storedDetail) {
        rawDetails.append(*storedDetail);
    }

    ChatActivityEvent event;
    event.kind = *kind;
    event.count = count < 1 ? 1 : count;
    event.details = cleanedDetails(rawDetails);
    // The first cleaned entry replaces a stored detail that differs from it. The stored one
    // survives, untrimmed, only when no entry is left, for example with "details" as an empty
    // array.
    event.detail = event.details.isEmpty() ? storedDetail : std::optional<QString>(event.details.first());
    const QJsonValue idValue = object.value(QStringLiteral("id"));
    // A stored id is kept even if it no longer fits the count or details; a derived one carries no
    // ordinal.
    event.id = idValue.isString() ? idValue.toString() : eventId(*kind, event.count, event.details);
    return event;
}
