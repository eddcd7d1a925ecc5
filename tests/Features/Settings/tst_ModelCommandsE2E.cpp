#include "../Dashboard/DashboardHarness.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "ChildGate.h"
#include "StandInCli.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// One provider with a text-only model (128000 tokens of context) and one that also takes images
// (1000000). The image tests need that difference: setImageModel() is accepted for qwen3.6-plus
// and refused for deepseek-v4-pro.
QByteArray coreConfig()
{
    const auto model = [](const QString &id, const QString &name, const QJsonArray &input, int context) {
        return QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"input"_s, input}, {u"contextWindow"_s, context}};
    };
    const QJsonObject quorvex{{u"baseUrl"_s, u"https://api.example.test/v1"_s},
                              {u"apiKey"_s, u"sk-test"_s},
                              {u"models"_s, QJsonArray{model(u"deepseek-v4-pro"_s, u"DeepSeek V4 Pro"_s, {u"text"_s}, 128000),
                                                       model(u"qwen3.6-plus"_s, u"Qwen3.6 Plus"_s,
                                                             {u"text"_s, u"image"_s}, 1000000)}}};
    const QJsonObject root{{u"models"_s, QJsonObject{{u"providers"_s, QJsonObject{{u"quorvex"_s, quorvex}}}}}};
    return QJsonDocument(root).toJson();
}

// Fills in just the id and leaves the other fields at their defaults, so the commands under test
// have to work from modelId alone.
ModelInfo modelNamed(const QString &modelId)
{
    ModelInfo info;
    info.modelId = modelId;
    return info;
}

// Keeps the row order, so comparing the result checks the sorting as well as the content.
QStringList rowIds(const ModelSettingsViewModel &models)
{
    QStringList ids;
    for (const ModelInfo &row : models.models())
        ids.append(row.modelId);
    return ids;
}

// Reads runtimeId, which in these tests has the form provider/model, such as acme/new.
QStringList optionIds(const QList<ModelOption> &options)
{
    QStringList ids;
    for (const ModelOption &option : options)
        ids.append(option.runtimeId);
    return ids;
}

} // namespace

// The model commands against the stand-in core.
class tst_ModelCommandsE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadShowsTheCoreModelsInOrder()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, coreConfig());
        h.build();
        // Emptied first, so the composer check at the end can pass only if something after this
        // point filled the model in.
        h.window.composer->setActiveComposerModel(QString());
        ModelSettingsViewModel &models = *h.window.models->state();

        QCoro::waitFor(h.window.models->loadModels());
        // coreConfig() names no default; the first model it lists is the one expected here.
        QCOMPARE(models.modelOverview().defaultModel, u"quorvex/deepseek-v4-pro"_s);
        QVERIFY(!models.modelOverview().imageModel);
        // The rows come in the reverse of the configuration's order, which puts the default model
        // last. The isDefault check below relies on that.
        QCOMPARE(rowIds(models), (QStringList{u"quorvex/qwen3.6-plus"_s, u"quorvex/deepseek-v4-pro"_s}));
        QVERIFY(models.models().last().isDefault);
        QVERIFY(models.fallbackModels().isEmpty());
        QVERIFY(!models.isLoadingModels());
        // The composer follows the core's default model once it is known.
        QCOMPARE(h.window.composer->activeComposerModel(), u"quorvex/deepseek-v4-pro"_s);
    }

    void changesShowInTheOverviewAndLists()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, coreConfig());
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01}); // notices stay up past the reload
        ModelSettingsViewModel &models = *h.window.models->state();

        // Moves the default away from deepseek-v4-pro, so the checks below can't pass on the
        // initial state.
        QCoro::waitFor(h.window.models->setDefaultModel(modelNamed(u"quorvex/qwen3.6-plus"_s)));
        QVERIFY(h.vm().showSuccess());
        QVERIFY(h.vm().successMessage().contains(u"quorvex/qwen3.6-plus"_s));
        QCOMPARE(models.modelOverview().defaultModel, u"quorvex/qwen3.6-plus"_s);
        // The qwen row comes first in the list, so the default mark must have moved there from the
        // last row.
        QVERIFY(models.models().first().isDefault);

        // The same model serves as image fallback and as image model. Both settings must hold at
        // once: the later setImageModel() may not drop the fallback added before it.
        QCoro::waitFor(h.window.models->addImageFallback(modelNamed(u"quorvex/qwen3.6-plus"_s)));
        QCoro::waitFor(h.window.models->setImageModel(modelNamed(u"quorvex/qwen3.6-plus"_s)));
        QCoro::waitFor(h.window.models->addFallback(modelNamed(u"quorvex/deepseek-v4-pro"_s)));
        QCOMPARE(models.imageFallbackModels(), QStringList{u"quorvex/qwen3.6-plus"_s});
        QCOMPARE(models.fallbackModels(), QStringList{u"quorvex/deepseek-v4-pro"_s});
        QCOMPARE(models.modelOverview().imageModel, std::optional<QString>(u"quorvex/qwen3.6-plus"_s));
        // The overview holds the image fallbacks as one text, not a list; with a single entry it
        // is simply that id.
        QCOMPARE(models.modelOverview().imageFallbacks, u"quorvex/qwen3.6-plus"_s);

        // Removal takes the plain id, where adding takes a ModelInfo.
        QCoro::waitFor(h.window.models->removeFallback(u"quorvex/deepseek-v4-pro"_s));
        QVERIFY(models.fallbackModels().isEmpty());
        QVERIFY(!h.vm().isPerformingAction());
    }

    void refusedChangeShowsTheCoreOutput()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, coreConfig());
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01}); // notices stay up past the reload

        // coreConfig() gives this model text input alone, so the core turns it down. Its own
        // wording has to reach the error notice, and the image model must stay unset.
        QCoro::waitFor(h.window.models->setImageModel(modelNamed(u"quorvex/deepseek-v4-pro"_s)));
        QVERIFY(h.vm().showError());
        QVERIFY(h.vm().errorMessage().contains(u"does not accept image input"_s));
        QVERIFY(!h.vm().showSuccess());
        QVERIFY(!h.window.models->state()->modelOverview().imageModel);
    }

    // Without any core installed the command never runs: no success notice.
    void changeWithoutCoreFails()
    {
        DashboardHarness h;
        // No StandInCli is set up before build(), which is what leaves this home without a core.
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01}); // notices stay up past the reload
        QCoro::waitFor(h.window.models->setDefaultModel(modelNamed(u"quorvex/deepseek-v4-pro"_s)));
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().showSuccess());
        // With nothing loaded the overview shows a dash, not the model that was asked for.
        QCOMPARE(h.window.models->state()->modelOverview().defaultModel, u"-"_s);
    }

    void settingsListMergesTheCoreList()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, coreConfig());
        h.build();
        ModelSettingsViewModel &models = *h.window.models->state();
        // No load has been awaited yet, and the configured models are already offered, in the
        // order of the configuration file.
        QCOMPARE(optionIds(models.availableModelsForSettings()),
                 (QStringList{u"quorvex/deepseek-v4-pro"_s, u"quorvex/qwen3.6-plus"_s}));

        QCoro::waitFor(h.window.models->loadModelsForSettings());
        // Merging must not list the provider twice: the configured models and those from the core
        // end up in one group.
        QCOMPARE(models.availableModelGroups().size(), 1);
        QCOMPARE(models.availableModelsForSettings().first().tags, (QStringList{u"default"_s, u"configured"_s}));
    }

    // A list load that a newer one overtook never publishes over it.
    void olderSettingsLoadNeverPublishesOverANewerOne()
    {
        DashboardHarness h;
        // The first load answers only once the test lets it, after the newer one.
        ChildGate gate(h.home.filePath(u"first-gate"_s));
        QVERIFY(gate.isValid());
        // The first run finds no first-started file, creates it and then blocks reading
        // first-gate, so its acme/old answer is held back. A later run sees the file and prints
        // acme/new at once.
        const QString script = u"#!/bin/sh\n"
                               "if [ ! -e \"$HOME/first-started\" ]; then\n"
                               "  touch \"$HOME/first-started\"; read _ < \"$HOME/first-gate\"\n"
                               "  echo '{\"models\":[{\"key\":\"acme/old\",\"name\":\"Old\",\"tags\":[]}]}'\n"
                               "else\n"
                               "  echo '{\"models\":[{\"key\":\"acme/new\",\"name\":\"New\",\"tags\":[]}]}'\n"
                               "fi\n"_s;
        const QString cliPath = h.home.writeFile(u".npm-global/bin/orvane"_s, script.toUtf8());
        // The script has to be executable to be started as a program.
        QFile::setPermissions(cliPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        h.home.writeFile(u".orvane/orvane.json"_s,
                         "{\"models\":{\"providers\":{\"acme\":{\"baseUrl\":\"http://127.0.0.1:9/v1\",\"models\":[{\"id\":\"a1\"}]}}}}");
        h.build();
        ModelSettingsViewModel &models = *h.window.models->state();

        // Started but not awaited, so this load stays suspended while the newer one runs.
        auto older = h.window.models->loadModelsForSettings();
        // Waiting for the marker proves that the first process took the gated branch. Without it
        // the second load could get there first and block on a gate nobody has opened yet.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(h.home.filePath(u"first-started"_s)), 10000);
        QCoro::waitFor(h.window.models->loadModelsForSettings());
        QCOMPARE(optionIds(models.availableModelsForSettings()).last(), u"acme/new"_s);
        // Opened only after the newer result was seen, which makes the older answer the last to
        // arrive.
        QVERIFY(gate.open());
        // The older load must finish before the list is compared; otherwise the check would pass
        // merely because the stale answer had not come in.
        QCoro::waitFor(older);
        // acme/a1 comes from the configuration and acme/new from the second run. acme/old must be
        // absent, although its load ended last.
        QCOMPARE(optionIds(models.availableModelsForSettings()),
                 (QStringList{u"quorvex/deepseek-v4-pro"_s, u"quorvex/deepseek-v4-flash"_s, u"quorvex/qwen3.6-flash"_s,
                              u"quorvex/qwen3.6-plus"_s, u"quorvex/qwen3.7-plus"_s, u"quorvex/qwen3.7-max"_s,
                              u"quorvex/kimi-k3"_s, u"acme/a1"_s, u"acme/new"_s}));
    }
};

QTEST_GUILESS_MAIN(tst_ModelCommandsE2E)
#include "tst_ModelCommandsE2E.moc"
