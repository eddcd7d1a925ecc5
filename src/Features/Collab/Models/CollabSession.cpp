/*
 * Turns a collaboration into the JSON bytes of its session file and back. Writing goes from
 * encoded through toJson, which asks the nested records for their own JSON. Reading goes from
 * decode through fromJson, which collects the nested records and plain fields first and builds a
 * session only once the checks have passed, so a caller gets a whole session or an error text. The
 * lookup by id hands out pointers into the live list.
 */
#include "Features/Collab/Models/CollabSession.h"

#include "Platform/IsoDateText.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace JsonFieldReaders;

namespace {

// Each element of an array key read as a record; absent reads as empty.
template <typename Record>
std::expected<QList<Record>, QString> recordList(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return QList<Record>();
    const auto objects = objectList(value);
    if (!objects)
        return std::unexpected(QStringLiteral("key \"%1\" is not an array of objects").arg(QLatin1String(key)));
    QList<Record> records;
    for (const QJsonObject &element : *objects) {
        // The first bad element ends the read. Its error is passed on as it is, without the
        // array's key or the element's position.
        auto record = Record::fromJson(element);
        if (!record)
            return std::unexpected(record.error());
        records.append(std::move(*record));
    }
    return records;
}

template <typename Record>
QJsonArray jsonArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

} // namespace

// Scans in list order, so with a duplicate id the first match wins, and an unknown id gives null.
// The pointer leads into the list's own storage: adding, removing or replacing sub-tasks can leave
// it dangling, so look it up again after such a change.
CollabSubTask *CollabSession::subtask(qint64 taskId)
{
    for (CollabSubTask &task : subtasks) {
        if (task.id == taskId)
            return &task;
    }
    return nullptr;
}

const CollabSubTask *CollabSession::subtask(qint64 taskId) const
{
    // Goes through the mutable lookup so that both overloads match in the same way; the result
    // becomes const again on return.
    return const_cast<CollabSession *>(this)->subtask(taskId);
}

QJsonObject CollabSession::toJson() const
{
    // QJsonObject sorts its keys, so the order written here does not decide the order in the file.
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("taskDescription"), taskDescription},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("subtasks"), jsonArray(subtasks)},
        {QStringLiteral("taskContext"), taskContext},
        {QStringLiteral("clarifyDialogue"), jsonArray(clarifyDialogue)},
        {QStringLiteral("createdAt"), IsoDateText::seconds(createdAt)},
        {QStringLiteral("phase"), CollabPhases::rawValue(phase)},
    };
    // Left out when there is none, so that reading gives none again and not an empty string.
    if (finalResult)
        object.insert(QStringLiteral("finalResult"), *finalResult);
    return object;
}

std::expected<CollabSession, QString> CollabSession::fromJson(const QJsonObject &object)
{
    const auto id = requiredString(object, "id");
    const auto taskDescription = requiredString(object, "taskDescription");
    const auto summary = requiredString(object, "summary");
    const auto subtasks = recordList<CollabSubTask>(object, "subtasks");
    const auto finalResult = optionalString(object, "finalResult");
    const auto taskContext = optionalString(object, "taskContext");
    const auto dialogue = recordList<ClarifyDialogueEntry>(object, "clarifyDialogue");
    const auto createdAtText = requiredString(object, "createdAt");
    const auto phaseText = optionalString(object, "phase");
    // No result above may be dereferenced before this check, because each may hold an error in
    // place of a value.
    if (const auto error = firstError(id, taskDescription, summary, subtasks, finalResult, taskContext, dialogue,
                                      createdAtText, phaseText))
        return std::unexpected(*error);

    const auto createdAt = IsoDateText::fromSecondsText(*createdAtText);
    if (!createdAt)
        return std::unexpected(QStringLiteral("key \"createdAt\" is not a date in whole seconds"));
    // There are two layers to unwrap: the read itself, then whether the key was present. A record
    // without a phase starts at Clarifying, while a present but unknown name such as "Completed"
    // with a capital C gives none and fails below.
    const auto phase = *phaseText ? CollabPhases::fromRawValue(**phaseText) : std::optional(CollabPhase::Clarifying);
    if (!phase)
        return std::unexpected(QStringLiteral("key \"phase\" names no phase"));
    // The values are matched to the members by position. Several neighbours are strings, so a swap
    // here or in the struct would still compile and silently mix up the fields.
    return CollabSession{*id,         *taskDescription,          *summary, *subtasks, *finalResult,
                         taskContext->value_or(QString()), *dialogue, *createdAt, *phase};
}

QByteArray CollabSession::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

std::expected<CollabSession, QString> CollabSession::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An array at the top level parses without an error, so the document's shape needs its own
    // test.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    return fromJson(document.object());
}
