/*
 * Checks which host operations the settings pages' models run, and in what order, with closures in
 * place of the real window and service. The first test calls the page's slots by name and records
 * the change and model id that come out. The second saves through the form while FormHost logs
 * each request as a word, then compares the whole log with the expected list. All asynchronous
 * operations finish at once, so the order in the log comes from the models themselves and not from
 * timing.
 */
#include "TestHome.h"

#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The co_return turns this into a coroutine, so callers get a real task to await that has already
// nothing left to do.
QCoro::Task<> done()
{
    co_return;
}

// What the settings form asked of its host, in order.
struct FormHost
{
    // One shared log for all operations, so a test can compare their order and not just their
    // number.
    QStringList calls;
    bool serviceRunning = false;

    // The closures hold a pointer to this host, so it must outlive the form and stay where it is.
    // The test declares it before the form for that reason.
    ProviderSettingsFormOperations operations()
    {
        ProviderSettingsFormOperations result;
        result.setPerformingAction = [this](bool busy) { calls.append(busy ? u"busy"_s : u"idle"_s); };
        // Message texts are dropped; only the kind of toast and its place in the order are
        // compared.
        result.core.showError = [this](const QString &) { calls.append(u"error"_s); };
        result.core.showSuccess = [this](const QString &) { calls.append(u"success"_s); };
        result.reloadAgents = [this] { calls.append(u"agents"_s); };
        result.loadModels = [this] { calls.append(u"models"_s); return done(); };
        result.loadModelsForSettings = [this] { calls.append(u"settingsModels"_s); return done(); };
        result.refreshAvailableModels = [this] { calls.append(u"refresh"_s); };
        // Asking for the state is not logged, so the expected lists hold actions only. The flag is
        // read at the time of the call.
        result.isServiceRunning = [this] { return serviceRunning; };
        result.restartService = [this] { calls.append(u"restart"_s); return done(); };
        return result;
    }
};

} // namespace

// The settings pages' own models over test hosts: what each button runs and
// what a save asks of the window.
class tst_SettingsPageModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelsPageButtonsRunTheirChange_data()
    {
        QTest::addColumn<QByteArray>("method");
        // Tells which argument the slot takes: the whole ModelInfo for setting and adding, just
        // the id for removing.
        QTest::addColumn<bool>("takesModel");
        QTest::addColumn<int>("change");
        QTest::newRow("default") << "startSetDefaultModel"_ba << true << int(CoreModelCommands::Change::setDefault);
        QTest::newRow("image") << "startSetImageModel"_ba << true << int(CoreModelCommands::Change::setImage);
        QTest::newRow("add fallback") << "startAddFallback"_ba << true << int(CoreModelCommands::Change::addFallback);
        QTest::newRow("add image fallback")
            << "startAddImageFallback"_ba << true << int(CoreModelCommands::Change::addImageFallback);
        QTest::newRow("remove fallback")
            << "startRemoveFallback"_ba << false << int(CoreModelCommands::Change::removeFallback);
        QTest::newRow("remove image fallback")
            << "startRemoveImageFallback"_ba << false << int(CoreModelCommands::Change::removeImageFallback);
    }

    // Called by name, as the page view calls them.
    void modelsPageButtonsRunTheirChange()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, takesModel);
        QFETCH(int, change);
        // Stays empty if the slot never runs a change, which sets that failure apart from running
        // the wrong one.
        std::optional<std::pair<CoreModelCommands::Change, QString>> ran;
        int loads = 0;
        ModelSettingsViewModel models;
        ModelsPageViewModel page(&models, {[&] { ++loads; return done(); },
                                           [&](CoreModelCommands::Change kind, QString id) {
                                               ran = {kind, id};
                                               return done();
                                           }});
        ModelInfo model;
        model.modelId = u"acme/m1"_s;
        // The argument type is part of the lookup: invokeMethod returns false when no invokable
        // method has this name and signature.
        const bool invoked = takesModel ? QMetaObject::invokeMethod(&page, method.constData(), Q_ARG(ModelInfo, model))
                                        : QMetaObject::invokeMethod(&page, method.constData(), Q_ARG(QString, model.modelId));
        QVERIFY(invoked);
        QVERIFY(ran);
        QCOMPARE(int(ran->first), change);
        QCOMPARE(ran->second, u"acme/m1"_s);
        // A change must not load the models through the page's own load operation; only
        // startLoadModels below does that.
        QCOMPARE(loads, 0);
        QVERIFY(QMetaObject::invokeMethod(&page, "startLoadModels"));
        QCOMPARE(loads, 1);
    }

    void saveAsksTheHostInOrder_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("calls");
        // The full order of a successful save. Busy and idle enclose the work, and whatever a
        // restart adds comes after idle.
        const QStringList saved{u"busy"_s,   u"refresh"_s,        u"agents"_s, u"models"_s,
                                u"settingsModels"_s, u"success"_s, u"idle"_s};
        QTest::newRow("save") << u"8080"_s << false << true << saved;
        QTest::newRow("save and restart, running") << u"8080"_s << true << true << saved + QStringList{u"restart"_s};
        // The second toast says the stopped gateway was left stopped.
        QTest::newRow("save and restart, stopped") << u"8080"_s << true << false << saved + QStringList{u"success"_s};
        // "x" is not a port number, so the save ends at the error with no refresh or reload. It
        // still returns to idle, and the restart follows.
        QTest::newRow("invalid port still restarts a running service")
            << u"x"_s << true << true << QStringList{u"busy"_s, u"error"_s, u"idle"_s, u"restart"_s};
    }

    void saveAsksTheHostInOrder()
    {
        QFETCH(QString, port);
        QFETCH(bool, restart);
        QFETCH(bool, running);
        QFETCH(QStringList, calls);
        TestHome home;
        // The file has to exist before loadFromFile runs. An empty JSON object gives the form
        // settings with nothing set in them.
        home.writeFile(u".orvane/orvane.json"_s, "{}");
        AppSettingsManager settings;
        settings.loadFromFile();
        FormHost host;
        host.serviceRunning = running;
        ProviderSettingsForm form(&settings, host.operations());
        // Drops whatever building the form logged, so the list starts with the save under test.
        host.calls.clear();
        form.setEditedPort(port);
        // Runs an event loop until the task ends, so the log is complete when it is compared.
        QCoro::waitFor(restart ? form.saveAndRestartService() : form.saveConfiguration());
        QCOMPARE(host.calls, calls);
    }
};

QTEST_MAIN(tst_SettingsPageModels)
#include "tst_SettingsPageModels.moc"
