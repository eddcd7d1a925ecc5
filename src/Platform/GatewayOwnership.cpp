#include "GatewayOwnership.h"

#include "HomeDirectory.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace GatewayOwnership {

namespace {

// The path with its links resolved as far as it exists, so two spellings of
// one file compare equal.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(path) : QDir(folder).filePath(info.fileName());
}

bool isSamePath(const std::optional<QString> &candidate, const QString &ours)
{
    return candidate && QDir::isAbsolutePath(*candidate) && resolved(*candidate) == resolved(ours);
}

} // namespace

Verdict of(const std::optional<PortHolder> &holder)
{
    if (!holder)
        return Verdict::unknown;
    if (!holder->isThisUser())
        return Verdict::anotherUser;
    // This very process: the token does not leave it.
    if (holder->pid == qint64(::getpid()))
        return Verdict::ours;
    if (!holder->pid || !holder->environment)
        return Verdict::unknown;
    if (!isSamePath(holder->environmentValue("HOME"), HomeDirectory::path()))
        return Verdict::anotherHome;
    // The core reads ORVANE_CONFIG_PATH when it is set and not empty.
    const std::optional<QString> configPath = holder->environmentValue("ORVANE_CONFIG_PATH");
    if (configPath && !configPath->isEmpty()
        && !isSamePath(configPath, HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"))))
        return Verdict::anotherHome;
    return Verdict::ours;
}

QString name(Verdict verdict)
{
    switch (verdict) {
    case Verdict::ours:
        return QStringLiteral("ours");
    case Verdict::anotherUser:
        return QStringLiteral("another_user");
    case Verdict::anotherHome:
        return QStringLiteral("another_home");
    case Verdict::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace GatewayOwnership
