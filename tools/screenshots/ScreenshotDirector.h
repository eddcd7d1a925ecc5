#pragma once

#include "ScreenshotStage.h"

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class OrvaneInstallerApp;
class QQmlEngine;
class QQuickWindow;
struct ScreenshotScreen;

// Renders named screens of the running app to PNG files and quits: what
// scripts/screenshot.sh runs. Each screen is grabbed at 1440×900 (or --size) in every requested
// appearance; a screen that is not reached, comes out blank or shows texts
// without glyphs fails the run with its name. A summary of every screen
// (files, drawn texts and their fonts, unnamed controls) goes to screens.json beside the images.
class ScreenshotDirector : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QStringList screens;
        QString outputFolder;
        QStringList appearances;
        QString language;
        QString coreFolder;
        QSize windowSize{1440, 900};
    };

    // Picks the language, so it runs before the translator is installed.
    static std::unique_ptr<ScreenshotDirector> fromArguments(const QStringList &arguments);

    // True when the arguments asked only for the list, or were wrong.
    bool isFinished() const { return m_exitCode.has_value(); }
    int exitCode() const { return m_exitCode.value_or(0); }

    // Before the window is made: keeps sign-in items and the browser out of
    // the run.
    void attach(OrvaneInstallerApp *app, QQmlEngine *engine);
    // Once the window is made: starts the run from the next turn of the loop.
    void start(QQuickWindow *window);

private:
    explicit ScreenshotDirector(std::optional<Options> options, int exitCode);

    QCoro::Task<void> run(QQuickWindow *window);
    QCoro::Task<ScreenshotStage::Result> capture(const ScreenshotScreen &screen, QJsonObject &record);
    QCoro::Task<ScreenshotStage::Result> settle();
    QImage grabWithPopups() const;
    ScreenshotStage::Result checkTexts(QJsonObject &record) const;
    // What a screen reader finds unnamed on the screen, for tst_Accessibility.
    void recordAccessibility(QJsonObject &record) const;
    void writeSummary(const QJsonArray &records) const;

    std::optional<Options> m_options;
    std::optional<int> m_exitCode;
    QPointer<OrvaneInstallerApp> m_app;
    QPointer<QQmlEngine> m_engine;
    ScreenshotStage *m_stage = nullptr;
};
