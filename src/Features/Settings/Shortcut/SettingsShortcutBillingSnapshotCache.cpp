/*
 * Keeps one billing snapshot per identity in QSettings, under a key made from the trimmed and
 * percent-encoded identity. Without a usable identity nothing is read, written or removed.
 * Encoding and decoding mirror each other: an unset value is a missing member, and a member of the
 * wrong type rejects the whole record.
 */
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshotCache.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringView>
#include <QTimeZone>
#include <cmath>

namespace {

// The prefix and the member names are part of the stored format: a changed prefix no longer finds
// existing entries, and a renamed optional member reads as absent.
constexpr QLatin1StringView keyPrefix("settingsShortcut.billingSnapshot.v1.");
constexpr QLatin1StringView spendMember("spend");
constexpr QLatin1StringView maxBudgetMember("maxBudget");
constexpr QLatin1StringView loadedMember("hasLoadedRemoteValue");
constexpr QLatin1StringView updatedAtMember("updatedAt");

// Dates in the record are seconds since the start of 2001, UTC.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// Letters, marks and decimal digits of any script stay readable, plus four signs. The percent sign
// must be encoded to keep keys unambiguous, and the slash because QSettings treats it as a group
// separator.
bool keepsCharacter(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return codePoint == U'-' || codePoint == U'_' || codePoint == U'@' || codePoint == U'.';
    }
}

QString percentEncoded(const QString &text)
{
    QString encoded;
    // Walking code points rather than QChars keeps surrogate pairs whole.
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (keepsCharacter(codePoint)) {
            encoded += character;
            continue;
        }
        // Each UTF-8 byte becomes a percent sign and two hex digits: a slash gives %2F, the euro
        // sign %E2%82%AC. The cast keeps bytes above 0x7F from turning negative where char is
        // signed.
        for (const char byte : character.toUtf8())
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

// The outer optional is empty for a wrong type, JSON null included; the inner one is empty for a
// missing member, which is allowed.
std::optional<std::optional<double>> optionalNumber(const QJsonObject &object, QLatin1StringView member)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined())
        return std::optional<double>();
    if (!value.isDouble())
        return std::nullopt;
    return std::optional<double>(value.toDouble());
}

} // namespace

std::optional<QString> SettingsShortcutBillingSnapshotCache::cacheKey(const std::optional<QString> &identity)
{
    if (!identity)
        return std::nullopt;
    const QString trimmed = identity->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return keyPrefix + percentEncoded(trimmed);
}

std::optional<QByteArray> SettingsShortcutBillingSnapshotCache::encode(const SettingsShortcutBillingSnapshot &snapshot)
{
    // JSON has no NaN or infinity, so such a snapshot is not encoded.
    const auto finite = [](const std::optional<double> &value) { return !value || std::isfinite(*value); };
    if (!finite(snapshot.spend) || !finite(snapshot.maxBudget))
        return std::nullopt;
    QJsonObject object{{loadedMember, snapshot.hasLoadedRemoteValue}};
    if (snapshot.spend)
        object.insert(spendMember, *snapshot.spend);
    if (snapshot.maxBudget)
        object.insert(maxBudgetMember, *snapshot.maxBudget);
    // Half a second past one second after the reference date is stored as 1.5; earlier dates
    // become negative.
    if (snapshot.updatedAt)
        object.insert(updatedAtMember, referenceDate().msecsTo(*snapshot.updatedAt) / 1000.0);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SettingsShortcutBillingSnapshot> SettingsShortcutBillingSnapshotCache::decode(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The loaded flag is the one required member. Data that does not parse has already failed the
    // object test.
    if (!object.value(loadedMember).isBool())
        return std::nullopt;
    const auto spend = optionalNumber(object, spendMember);
    const auto maxBudget = optionalNumber(object, maxBudgetMember);
    const auto updatedAt = optionalNumber(object, updatedAtMember);
    if (!spend || !maxBudget || !updatedAt)
        return std::nullopt;
    SettingsShortcutBillingSnapshot snapshot;
    snapshot.spend = *spend;
    snapshot.maxBudget = *maxBudget;
    snapshot.hasLoadedRemoteValue = object.value(loadedMember).toBool();
    // Rounding to whole milliseconds absorbs floating-point error that truncation could turn into
    // a lost millisecond.
    if (*updatedAt)
        snapshot.updatedAt = referenceDate().addMSecs(qRound64(**updatedAt * 1000.0));
    return snapshot;
}

std::optional<SettingsShortcutBillingSnapshot> SettingsShortcutBillingSnapshotCache::load(
    const std::optional<QString> &identity)
{
    const std::optional<QString> key = cacheKey(identity);
    if (!key)
        return std::nullopt;
    const QVariant stored = QSettings().value(*key);
    if (!stored.isValid())
        return std::nullopt;
    return decode(stored.toByteArray());
}

void SettingsShortcutBillingSnapshotCache::saveOrClear(const SettingsShortcutBillingSnapshot &snapshot,
                                                       const std::optional<QString> &identity)
{
    const std::optional<QString> key = cacheKey(identity);
    if (!key)
        return;
    // A loaded snapshot without spend means there is nothing to show, so the old entry goes. One
    // that was never loaded says nothing and leaves the entry alone.
    if (!snapshot.spend) {
        if (snapshot.hasLoadedRemoteValue)
            QSettings().remove(*key);
        return;
    }
    // If encoding fails, the previous entry stays.
    if (const std::optional<QByteArray> data = encode(snapshot))
        QSettings().setValue(*key, *data);
}
