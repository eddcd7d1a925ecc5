/*
 * Turns the command line into a list of screens, renders them to PNG files and ends the
 * application with an exit code. fromArguments comes first and yields a director that is either
 * already finished or holds options; only the latter may go on to attach and then start. From
 * there run takes the screens one at a time: capture brings the stage to the screen, then settles,
 * grabs and saves the window in each appearance. Results gather in one JSON record per screen,
 * written together at the end. The director's coroutines hold a QPointer to it and check that
 * after waiting, before they touch members again.
 */
#include "ScreenshotDirector.h"

#include "App/OrvaneInstallerApp.h"
#include "ScreenshotAccessibility.h"
#include "ScreenshotInspection.h"
#include "ScreenshotScreens.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "DesignSystem/AppAppearance/AppAppearance.h"
#include "Localization/LanguageManager.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QJsonArray>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

using Result = ScreenshotStage::Result;

namespace {

// The tray popup is drawn this far from the window's top-right corner, where a
// tray on a top panel opens it.
constexpr int popupMargin = 8;

// One stream for the whole process, created on first use. QTextStream buffers, so callers end
// their lines with Qt::endl, which also flushes.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Lets an option be repeated, comma-separated or both: "light,dark" gives two items, and
// "light,,dark" gives the same two because empty parts are dropped. Duplicates stay.
QStringList splitList(const QStringList &values)
{
    QStringList items;
    for (const QString &value : values)
        items.append(value.split(QLatin1Char(','), Qt::SkipEmptyParts));
    return items;
}

// The id must match exactly, case included, so "EN" does not pass for "en".
bool isSupportedLanguage(const QString &language)
{
    const auto &languages = LanguageManager::supportedLanguages();
    return std::any_of(languages.begin(), languages.end(), [&](const auto &entry) { return entry.id == language; });
}

// The run signs in and writes settings: never in the user's own home folder.
bool isRealHome(const QString &home)
{
    // The home folder comes from the user database, not from the environment, so a changed HOME
    // does not hide the real one. Canonical paths make a symbolic link to it count as the same
    // folder.
    const passwd *entry = getpwuid(getuid());
    return entry && QDir(home).canonicalPath() == QDir(QString::fromLocal8Bit(entry->pw_dir)).canonicalPath();
}

void printScreenList()
{
    // The first pass finds the longest name, so descriptions line up two spaces after it: with a
    // longest name of 12 characters, they start after 14.
    qsizetype width = 0;
    for (const ScreenshotScreen &screen : ScreenshotScreens::all())
        width = std::max(width, screen.name.size());
    for (const ScreenshotScreen &screen : ScreenshotScreens::all())
        out() << screen.name.leftJustified(width + 2) << screen.description << Qt::endl;
}

// Stops at the first wrong argument and returns its message. Options that come back have known
// screen names, at least one appearance and a positive window size, which the run relies on
// without checking again.
std::expected<ScreenshotDirector::Options, QString> readOptions(const QCommandLineParser &parser)
{
    ScreenshotDirector::Options options;
    options.screens = parser.positionalArguments();
    // Rejecting unknown names here is what lets run dereference the result of find() directly.
    for (const QString &name : options.screens) {
        if (!ScreenshotScreens::find(name))
            return std::unexpected(QStringLiteral("unknown screen \"%1\"; --list shows the screens").arg(name));
    }
    if (options.screens.isEmpty()) {
        for (const ScreenshotScreen &screen : ScreenshotScreens::all())
            options.screens.append(screen.name);
    }
    options.outputFolder = parser.value(QStringLiteral("out"));
    if (options.outputFolder.isEmpty())
        return std::unexpected(QStringLiteral("--out DIR is missing"));
    options.appearances = splitList(parser.values(QStringLiteral("appearance")));
    if (options.appearances.isEmpty())
        options.appearances = {QStringLiteral("light"), QStringLiteral("dark")};
    for (const QString &appearance : options.appearances) {
        if (appearance != QLatin1String("light") && appearance != QLatin1String("dark"))
            return std::unexpected(QStringLiteral("unknown appearance \"%1\" (light or dark)").arg(appearance));
    }
    options.language = parser.value(QStringLiteral("lang"));
    if (!isSupportedLanguage(options.language))
        return std::unexpected(QStringLiteral("unknown language \"%1\"").arg(options.language));
    options.coreFolder = parser.value(QStringLiteral("core"));
    if (parser.isSet(QStringLiteral("size"))) {
        const QStringList sides = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
        // "960x680" gives 960 and 680. "960" has one part and "960xabc" a part that is no number;
        // both end up with a 0 and are refused.
        const int width = sides.size() == 2 ? sides.first().toInt() : 0;
        const int height = sides.size() == 2 ? sides.last().toInt() : 0;
        if (width <= 0 || height <= 0)
            return std::unexpected(QStringLiteral("--size takes WIDTHxHEIGHT, such as 960x680"));
        options.windowSize = QSize(width, height);
    }
    if (isRealHome(HomeDirectory::path()))
        return std::unexpected(QStringLiteral("refusing to run in your own home folder; scripts/screenshot.sh gives the app a private one"));
    return options;
}

// Encodes and writes on a pool thread, so the event loop keeps turning meanwhile. The image and
// path are taken by value because the coroutine must own them across the wait.
QCoro::Task<Result> savePng(QImage image, QString path)
{
    QFuture<bool> saving = QtConcurrent::run([image, path] { return image.save(path, "PNG"); });
    const bool saved = co_await saving;
    if (!saved)
        co_return std::unexpected(QStringLiteral("could not write %1").arg(path));
    co_return Result{};
}

// The font string is what the text asked for, while QFontInfo gives the family actually used; the
// two differ when a font is substituted.
QJsonObject textRecord(const ScreenshotInspection::DrawnText &text)
{
    return {{QStringLiteral("text"), text.text},
            {QStringLiteral("font"), text.font.toString()},
            {QStringLiteral("family"), QFontInfo(text.font).family()}};
}

} // namespace

// An exit code is kept only when there are no options, and its presence is what isFinished
// reports. Code that runs after start may therefore dereference m_options unchecked.
ScreenshotDirector::ScreenshotDirector(std::optional<Options> options, int exitCode)
    : m_options(std::move(options))
{
    if (!m_options)
        m_exitCode = exitCode;
}

// The result is never null: wrong arguments give a finished director with exit code 2, and --list
// one with 0. The constructor is private, so std::make_unique cannot be used here.
std::unique_ptr<ScreenshotDirector> ScreenshotDirector::fromArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("list"), QStringLiteral("Print the screens and quit.")},
        {QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir")},
        {QStringLiteral("appearance"), QStringLiteral("light or dark; repeatable (default: both)."), QStringLiteral("mode")},
        {QStringLiteral("lang"), QStringLiteral("Interface language."), QStringLiteral("id"), QStringLiteral("en")},
        {QStringLiteral("core"), QStringLiteral("The stand-in core's folder, for screens with a core installed."),
         QStringLiteral("dir")},
        {QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT (default: 1440x900)."), QStringLiteral("size")},
    });
    parser.addPositionalArgument(QStringLiteral("screens"), QStringLiteral("Screens to render (default: all)."));
    // parse() only reports errors, where process() would end the program itself. It takes the
    // first argument to be the program's name.
    if (!parser.parse(arguments)) {
        err() << "screenshots: " << parser.errorText() << Qt::endl;
        return std::unique_ptr<ScreenshotDirector>(new ScreenshotDirector(std::nullopt, 2));
    }
    // Handled before the options are read, so --list works without --out.
    if (parser.isSet(QStringLiteral("list"))) {
        printScreenList();
        return std::unique_ptr<ScreenshotDirector>(new ScreenshotDirector(std::nullopt, 0));
    }
    const std::expected<Options, QString> options = readOptions(parser);
    if (!options) {
        err() << "screenshots: " << options.error() << Qt::endl;
        return std::unique_ptr<ScreenshotDirector>(new ScreenshotDirector(std::nullopt, 2));
    }
    LanguageManager::shared()->setSelectedLanguage(options->language);
    return std::unique_ptr<ScreenshotDirector>(new ScreenshotDirector(*options, 0));
}

void ScreenshotDirector::attach(OrvaneInstallerApp *app, QQmlEngine *engine)
{
    m_app = app;
    m_engine = engine;
    AuthManager *auth = app->authManager();
    // Sign-in items stay in the private home folder, never in the desktop's keyring.
    auth->setSecretStore(std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service),
                                                           FileSecretStore::defaultPath()));
    // Reports success without opening anything, so sign-in carries on as if a browser had been
    // shown.
    auth->setUrlOpener([](QUrl) -> QCoro::Task<bool> { co_return true; });
    AuthManager::Timing timing;
    timing.pollIntervalMs = 100;
    auth->setTiming(timing);
}

void ScreenshotDirector::start(QQuickWindow *window)
{
    // The call is dropped if the director is destroyed before the loop turns, and the QPointer
    // covers the window going away first. The returned task need not be kept: a QCoro task starts
    // at once and lives until it finishes.
    QMetaObject::invokeMethod(this, [this, shown = QPointer<QQuickWindow>(window)] {
        if (shown)
            run(shown);
    }, Qt::QueuedConnection);
}

// A failed screen is recorded and the run moves on to the next, so one run reports every failure.
// The exit code is 1 if at least one screen failed, otherwise 0.
QCoro::Task<void> ScreenshotDirector::run(QQuickWindow *window)
{
    QPointer<ScreenshotDirector> self(this);
    QDir().mkpath(m_options->outputFolder);
    m_stage = new ScreenshotStage(m_app, m_engine, window, m_options->coreFolder, this);
    QJsonArray records;
    int failures = 0;
    for (const QString &name : std::as_const(m_options->screens)) {
        // The record lives in this coroutine's frame, so the reference given to capture stays
        // valid while both are suspended.
        QJsonObject record{{QStringLiteral("name"), name}};
        const Result captured = co_await capture(*ScreenshotScreens::find(name), record);
        if (!self)
            co_return;
        if (captured) {
            out() << "ok    " << name << Qt::endl;
        } else {
            ++failures;
            // Whatever capture had recorded before failing stays in the record beside the error.
            record.insert(QStringLiteral("error"), captured.error());
            err() << "FAIL  " << name << ": " << captured.error() << Qt::endl;
        }
        records.append(record);
    }
    writeSummary(records);
    QCoreApplication::exit(failures > 0 ? 1 : 0);
}

// Reaches the screen once, then switches appearance on it in place. The first failure ends the
// screen, so the file list enters the record only when all appearances were saved.
QCoro::Task<Result> ScreenshotDirector::capture(const ScreenshotScreen &screen, QJsonObject &record)
{
    QPointer<ScreenshotDirector> self(this);
    const Result reset = co_await m_stage->reset();
    if (!self)
        co_return std::unexpected(QStringLiteral("the run ended"));
    if (!reset)
        co_return std::unexpected(QStringLiteral("could not start from the sign-in gate: %1").arg(reset.error()));
    const Result reached = co_await screen.reach(*m_stage);
    if (!self)
        co_return std::unexpected(QStringLiteral("the run ended"));
    if (!reached)
        co_return std::unexpected(QStringLiteral("not reached: %1").arg(reached.error()));

    QJsonArray files;
    for (const QString &appearance : std::as_const(m_options->appearances)) {
        AppAppearance::shared()->setAppearance(appearance);
        const Result settled = co_await settle();
        // If the director is gone, the value returned does not matter: run checks its own guard
        // before reading it.
        if (!self || !settled)
            co_return settled;
        const QImage image = grabWithPopups();
        const QSize windowSize = m_options->windowSize;
        // Compared in device-independent pixels: at a scale factor of 2, a 2880×1800 image still
        // counts as 1440×900.
        if (image.deviceIndependentSize().toSize() != windowSize)
            co_return std::unexpected(QStringLiteral("the window is %1×%2, not %3×%4")
                                          .arg(image.width()).arg(image.height())
                                          .arg(windowSize.width()).arg(windowSize.height()));
        if (ScreenshotInspection::isSingleColour(image))
            co_return std::unexpected(QStringLiteral("renders blank (a single colour) in %1").arg(appearance));
        const QString path = QDir(m_options->outputFolder).filePath(QStringLiteral("%1-%2.png").arg(screen.name, appearance));
        // Started outside co_await: g++ 12 destroys by-value coroutine arguments twice there.
        auto saving = savePng(image, path);
        const Result saved = co_await std::move(saving);
        if (!self || !saved)
            co_return saved;
        files.append(path);
    }
    record.insert(QStringLiteral("files"), files);
    // Comes before the text check, so a screen that fails for missing glyphs still has its
    // accessibility report. Both look at the window once, in the last appearance shown.
    recordAccessibility(record);
    co_return checkTexts(record);
}

// Brings the window to the requested size, then waits for animations to end; a grab taken earlier
// could show a half-finished transition.
QCoro::Task<Result> ScreenshotDirector::settle()
{
    QPointer<ScreenshotDirector> self(this);
    QPointer<QQuickWindow> window = m_stage->window();
    const QSize windowSize = m_options->windowSize;
    // A window manager may still hold the first launch's maximized state.
    if (window->size() != windowSize) {
        // Leaves the maximized state first, since a window manager may ignore a new size for a
        // maximized window.
        window->showNormal();
        window->resize(windowSize);
    }
    // The window is held by QPointer because the condition runs again later; once it is destroyed,
    // the condition is simply false.
    auto resized = m_stage->waitUntil([window, windowSize] { return window && window->size() == windowSize; },
                                      QStringLiteral("the window to take %1×%2").arg(windowSize.width()).arg(windowSize.height()),
                                      std::chrono::seconds(5));
    const Result sized = co_await std::move(resized);
    if (!self || !sized)
        co_return sized;
    // Modal panels ease in, and a change of appearance fades colours.
    co_return co_await m_stage->waitForStillness();
}

// Popups are windows of their own, so grabbing the main window leaves them out; they are painted
// onto its image here. Without popups the grab is returned undimmed.
QImage ScreenshotDirector::grabWithPopups() const
{
    QImage image = m_stage->window()->grabWindow();
    const QList<QQuickWindow *> popups = m_stage->popupWindows();
    if (popups.isEmpty())
        return image;
    QPainter painter(&image);
    // The window behind a popup is dimmed, as a sheet's backdrop would be.
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), AppAppearance::fixedBlack(0.25));
    for (QQuickWindow *popup : popups) {
        const QImage popupImage = popup->grabWindow();
        // Aligned to the right edge: in a 1440 wide image, a 300 wide popup starts at 1440 - 300 -
        // 8 = 1132, 8 below the top.
        const QRect frame(QPoint(int(image.deviceIndependentSize().width()) - popup->width() - popupMargin, popupMargin),
                          popup->size());
        painter.drawImage(frame, popupImage);
        // A desktop draws the popup's edge; the bare window has none.
        painter.setPen(AppAppearance::shared()->separatorColor());
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so one
        // is taken off to keep the edge on the popup.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    return image;
}

// Records all texts of the window and its popups before judging them, so the record is complete
// even on failure. The error joins every text with missing glyphs, not just the first.
Result ScreenshotDirector::checkTexts(QJsonObject &record) const
{
    QList<ScreenshotInspection::DrawnText> texts = ScreenshotInspection::drawnTexts(m_stage->window());
    for (const QQuickWindow *popup : m_stage->popupWindows())
        texts.append(ScreenshotInspection::drawnTexts(popup));
    QJsonArray records;
    QStringList unreadable;
    for (const ScreenshotInspection::DrawnText &text : std::as_const(texts)) {
        records.append(textRecord(text));
        const QString missing = ScreenshotInspection::missingGlyphs(text.text, text.font);
        if (!missing.isEmpty())
            unreadable.append(QStringLiteral("\"%1\" has no glyphs for \"%2\" in %3")
                                  .arg(text.text, missing, QFontInfo(text.font).family()));
    }
    record.insert(QStringLiteral("texts"), records);
    if (!unreadable.isEmpty())
        return std::unexpected(unreadable.join(QStringLiteral("; ")));
    return {};
}

// Adds the popups' counts and problems to the window's, giving one report for the whole screen.
void ScreenshotDirector::recordAccessibility(QJsonObject &record) const
{
    ScreenshotAccessibility::Report report = ScreenshotAccessibility::inspect(m_stage->window());
    for (QQuickWindow *popup : m_stage->popupWindows()) {
        const ScreenshotAccessibility::Report popupReport = ScreenshotAccessibility::inspect(popup);
        report.interactiveCount += popupReport.interactiveCount;
        report.problems.append(popupReport.problems);
    }
    record.insert(QStringLiteral("accessibility"),
                  QJsonObject{{QStringLiteral("interactive"), report.interactiveCount},
                              {QStringLiteral("problems"), QJsonArray::fromStringList(report.problems)}});
}

// Keeps the screens in the order they were run, failed ones included.
void ScreenshotDirector::writeSummary(const QJsonArray &records) const
{
    const QJsonObject summary{{QStringLiteral("language"), m_options->language},
                              {QStringLiteral("appearances"), QJsonArray::fromStringList(m_options->appearances)},
                              {QStringLiteral("screens"), records}};
    const QString path = QDir(m_options->outputFolder).filePath(QStringLiteral("screens.json"));
    if (const auto written = AtomicJsonFile::write(path, summary); !written)
        err() << "screenshots: " << written.error() << Qt::endl;
}
