#pragma once

#include <functional>
#include <memory>
#include <optional>

class OrvaneInstallerApp;
class QApplication;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

// The app's start-up in the order Qt needs it. The zorvath executable runs it
// as it is; a tool that drives the real window (the screenshot renderer, a
// bench) sees the app and the engine before the window is made, and the
// window once it is.
class AppLauncher
{
public:
    // Makes the window's engine, whose loader thread compiles the window's
    // files from here on: what the start does before exec() (claiming the
    // home) runs meanwhile. Neither reads nor writes the home.
    AppLauncher();
    ~AppLauncher();
    AppLauncher(const AppLauncher &) = delete;
    AppLauncher &operator=(const AppLauncher &) = delete;

    struct Hooks
    {
        std::function<void(OrvaneInstallerApp &, QQmlEngine &)> beforeWindow;
        std::function<void(QQuickWindow &)> windowMade;
    };

    // Before the QApplication exists: the page schemes and what the web
    // engine needs of the process (it loads with the first web view).
    static void prepareProcess();
    // The application's names and version, its private settings file and the
    // controls style.
    static void describe(QApplication &application);
    // Builds the app and its window, then runs the event loop until quit.
    int exec(const Hooks &hooks = {});
    // Runs the event loop until the loader thread has `component`'s files, so
    // the answers to what was started meanwhile (the sign-in read) land
    // before the first frame. The exit code when the app was asked to quit
    // meanwhile: a quit taken here would leave the main loop running for ever.
    static std::optional<int> runUntilLoaded(QQmlComponent &component);

private:
    // In this order: the component goes before its engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_windowComponent;
};
