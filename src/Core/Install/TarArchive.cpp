/*
 * Lists and unpacks gzip-compressed tar archives by running the tar program through ProcessRunner.
 * extract() first gets the member names from listMembers() and hands them to firstUnsafeMember();
 * the second tar run, which writes files, starts only if no name was refused. A failure of either
 * run comes back as a text made by failureText().
 */
#include "TarArchive.h"

#include "Core/Command/ProcessRunner.h"

#include <QStringDecoder>

#include <memory>

namespace {
const QString tarProgram = QStringLiteral("tar");

QString failureText(const ProcessOutcome &outcome)
{
    // The order matters: a process that never started has no error output to show, and a timeout
    // is named as such whatever tar printed.
    if (!outcome.launched)
        return QStringLiteral("Command execution failed: ") + outcome.launchError;
    if (outcome.timedOut)
        return QStringLiteral("Command execution timed out");
    return QStringLiteral("Command execution failed: ") + QString::fromUtf8(outcome.standardError).trimmed();
}
}

namespace TarArchive {

std::optional<QString> firstUnsafeMember(const QStringList &members)
{
    for (const QString &member : members) {
        // Whole path segments are compared, so "a/../b" is refused while "a..b" passes.
        if (member.startsWith(QLatin1Char('/')) || member.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return member;
    }
    return std::nullopt;
}

QCoro::Task<std::expected<QStringList, QString>> listMembers(QString archive)
{
    ProcessRequest request;
    request.program = tarProgram;
    request.arguments = {QStringLiteral("-tzf"), archive};
    request.timeout = extractionTimeout;
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    if (!outcome.succeeded())
        co_return std::unexpected(failureText(outcome));
    // tar ends each name with a newline, which would otherwise leave an empty last entry.
    co_return QString::fromUtf8(outcome.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QCoro::Task<std::expected<void, QString>> extract(QString archive, QString folder, int stripComponents,
                                                  std::function<void(const QString &)> onOutput)
{
    const auto members = co_await listMembers(archive);
    if (!members)
        co_return std::unexpected(members.error());
    if (const auto unsafe = firstUnsafeMember(*members))
        co_return std::unexpected(QStringLiteral("Archive member outside the target folder refused: ") + *unsafe);

    ProcessRequest request;
    request.program = tarProgram;
    // tar does not create the folder given to -C, so it must exist. With --no-same-owner the files
    // belong to the user running tar, even for root.
    request.arguments = {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), folder, QStringLiteral("--no-same-owner")};
    // With 1, "package/dist/x" is unpacked as "dist/x".
    if (stripComponents > 0)
        request.arguments.append(QStringLiteral("--strip-components=%1").arg(stripComponents));
    request.timeout = extractionTimeout;
    if (onOutput) {
        // One decoder for the stream keeps a character cut between chunks whole.
        auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
        request.onChunk = [onOutput, decoder](const QByteArray &chunk, bool) {
            // A chunk holding only the start of a character decodes to nothing and is not passed
            // on.
            if (const QString text = decoder->decode(chunk); !text.isEmpty())
                onOutput(text);
        };
    }
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    // A run that fails midway leaves what it already unpacked in the folder.
    if (!outcome.succeeded())
        co_return std::unexpected(failureText(outcome));
    co_return {};
}

}
