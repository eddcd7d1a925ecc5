/*
 * Builds a plugins page whose commands are answered inside the process. The constructor writes a
 * catalog to disk and gives the page a callback; every command line then arrives in run(), which
 * logs it and either answers at once or parks a promise. finishHeld() answers the parked lines
 * later, so a test can look at the page while a command is still pending.
 */
#include "PluginsPageFixture.h"

#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoro/QCoroFuture>

namespace {

void writeJson(const QString &path, const QJsonObject &object)
{
    // QFile creates no missing folders, so the path has to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson());
}

void writePlugin(const QString &root, const QString &name, const QString &displayName, bool installable = true)
{
    const QString folder = root + QStringLiteral("/plugins/") + name;
    const QJsonArray extensions = installable ? QJsonArray{QStringLiteral("./index.js")} : QJsonArray{};
    writeJson(folder + QStringLiteral("/package.json"),
              {{QStringLiteral("name"), name},
               {QStringLiteral("version"), QStringLiteral("1.0.0")},
               {QStringLiteral("orvane"), QJsonObject{{QStringLiteral("extensions"), extensions}}}});
    writeJson(folder + QStringLiteral("/orvane.plugin.json"),
              {{QStringLiteral("id"), name},
               {QStringLiteral("displayName"), displayName},
               {QStringLiteral("description"), QStringLiteral("The %1 plugin.").arg(displayName)}});
}

void writeCatalog(const QString &root)
{
    writePlugin(root, QStringLiteral("memo"), QStringLiteral("Memo"));
    writePlugin(root, QStringLiteral("voice"), QStringLiteral("Voice"));
    writePlugin(root, QStringLiteral("browser"), QStringLiteral("Browser"));
    writePlugin(root, QStringLiteral("legacy"), QStringLiteral("Legacy"), false);
    const auto entry = [](const QString &name, bool recommended) {
        return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("recommended"), recommended}};
    };
    writeJson(root + QStringLiteral("/.agents/plugins/marketplace.json"),
              {{QStringLiteral("plugins"), QJsonArray{entry(QStringLiteral("memo"), true), entry(QStringLiteral("voice"), true),
                                                      entry(QStringLiteral("browser"), false),
                                                      entry(QStringLiteral("legacy"), false)}}});
}

} // namespace

PluginsPageFixture::PluginsPageFixture(QObject *parent)
    : QObject(parent)
    , m_listing(QStringLiteral("{\"plugins\": []}"))
{
    // Written first, so the files are on disk before the page model exists.
    writeCatalog(PluginCatalogService::workingCopy().catalogPath());
    CoreCommandOperations operations;
    operations.runCommand = [this](QString line, double timeout) { return run(std::move(line), timeout); };
    m_page = new PluginsPageViewModel(std::move(operations), this);
}

ShellResult PluginsPageFixture::answer(const QString &line) const
{
    // The listing is read when the answer is given, so a held listing returns the text set by the
    // time of finishHeld(), not the one at the time of the command.
    if (line.startsWith(QLatin1String("orvane plugins list")))
        return ShellResult{m_listing, 0, false};
    return ShellResult{QString(), 0, false};
}

QCoro::Task<ShellResult> PluginsPageFixture::run(QString line, double)
{
    m_lines.append(line);
    Q_EMIT changed();
    // The empty check matters: every string contains the empty string, so an empty pattern would
    // otherwise hold every line.
    const bool holds = (!m_holdPattern.isEmpty() && line.contains(m_holdPattern))
                       || (m_holdsListing && line.startsWith(QLatin1String("orvane plugins list")));
    if (!holds)
        co_return answer(line);
    // Shared between this coroutine and m_held, so the promise lives on whichever of the two lets
    // go first.
    auto promise = std::make_shared<QPromise<ShellResult>>();
    promise->start();
    m_held.append({line, promise});
    Q_EMIT changed();
    co_return co_await promise->future();
}

void PluginsPageFixture::finishHeld()
{
    // The list is emptied before any promise finishes. A resumed command may lead the page to
    // issue another held line, which then joins the fresh list and waits for the next finishHeld()
    // instead of changing the list being walked.
    const auto held = std::exchange(m_held, {});
    Q_EMIT changed();
    for (const auto &[line, promise] : held) {
        promise->addResult(answer(line));
        promise->finish();
    }
}

void PluginsPageFixture::reloadPlugins()
{
    m_page->model()->loadPlugins();
}
