/*
 * Checks how the model pickers get their choices: local groups are built from configured
 * providers, core models are merged in, and a default is picked for the composer. The inputs are
 * plain values made by the helpers at the top, and the functions under test are static, so tests
 * share no state. Results are mostly compared as lists of runtime ids, which checks content and
 * order at once. The key "quorvex" marks the hosted provider, while the other configured providers
 * are gathered in one "custom" group.
 */
#include "Features/Settings/ProviderModels/Services/ModelChoices.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The name stays empty unless given, which lets a test see what is shown for a model without one.
PresetModel model(const QString &id, const QString &name = QString())
{
    PresetModel result;
    result.id = id;
    result.name = name;
    return result;
}

// The key fills both the first and the last field, so options built here can be compared through
// runtimeId.
ModelOption runtime(const QString &key, const QString &name, const QStringList &tags = {})
{
    return {key, name, tags, key};
}

QStringList ids(const QList<ModelOption> &options)
{
    QStringList result;
    for (const ModelOption &option : options)
        result.append(option.runtimeId);
    return result;
}

QStringList groupKeys(const QList<ProviderModelGroup> &groups)
{
    QStringList keys;
    for (const ProviderModelGroup &group : groups)
        keys.append(group.providerKey);
    return keys;
}

// Two configured providers: the hosted one and "acme".
ModelChoices::LocalInputs twoProviders()
{
    ModelChoices::LocalInputs inputs;
    // "acme" is listed first although the hosted group is expected first. Its three models cover
    // an id that has the prefix, one that lacks it, and "fast", which becomes "acme/fast" and so
    // repeats the first.
    inputs.sources = {{u"acme"_s, {model(u"acme/fast"_s, u"Fast"_s), model(u"slow"_s), model(u"fast"_s, u"Again"_s)}},
                      {u"quorvex"_s, {model(u"deepseek-v4-pro"_s, u"DeepSeek"_s), model(u"kimi-k3"_s, u"Kimi"_s)}}};
    inputs.activeKey = u"acme"_s;
    // Stands ready as a substitute and shows up only if no configured hosted model is left.
    inputs.hostedPresetModels = QList<PresetModel>{model(u"qwen3.6-plus"_s)};
    return inputs;
}

// The allowed ids carry no provider prefix, as the filter sees models before it is added. An empty
// list lets nothing through. The list is captured by value because the filter is called after this
// function has returned.
ModelChoices::ModelFilter allowOnly(const QStringList &allowed)
{
    return [allowed](const QList<PresetModel> &models) {
        QList<PresetModel> kept;
        for (const PresetModel &m : models)
            if (allowed.contains(m.id))
                kept.append(m);
        return kept;
    };
}

} // namespace

class tst_ModelChoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localGroupsPrefixNameAndDedupe()
    {
        const QList<ProviderModelGroup> groups = ModelChoices::localProviderModelGroups(twoProviders());
        QCOMPARE(groupKeys(groups), (QStringList{u"quorvex"_s, u"custom"_s}));
        QCOMPARE(groups[0].displayName, u"Quorvex"_s);
        QCOMPARE(ids(groups[0].models), (QStringList{u"quorvex/deepseek-v4-pro"_s, u"quorvex/kimi-k3"_s}));
        QCOMPARE(groups[1].displayName, u"Custom"_s);
        // An id with its own prefix keeps it; a repeat is shown once, the first entry winning.
        QCOMPARE(ids(groups[1].models), (QStringList{u"acme/fast"_s, u"acme/slow"_s}));
        QCOMPARE(groups[1].models[0].name, u"Fast"_s);
        // A model without a name shows its own id, without the provider prefix.
        QCOMPARE(groups[1].models[1].name, u"slow"_s);
        QVERIFY(groups[1].models[0].tags.isEmpty());
    }

    void membershipFilterAndPresetFallback()
    {
        ModelChoices::LocalInputs inputs = twoProviders();
        inputs.membershipFilter = allowOnly({u"deepseek-v4-pro"_s, u"qwen3.6-plus"_s});
        QCOMPARE(ids(ModelChoices::localProviderModelGroups(inputs)[0].models), QStringList{u"quorvex/deepseek-v4-pro"_s});

        // Nothing configured survives the plan: the preset's models, filtered too.
        inputs.membershipFilter = allowOnly({u"qwen3.6-plus"_s});
        QCOMPARE(ids(ModelChoices::localProviderModelGroups(inputs)[0].models), QStringList{u"quorvex/qwen3.6-plus"_s});

        // With the preset filtered away too, the hosted group is left out entirely and not shown
        // empty. The custom group stays, because the plan filter does not apply to it.
        inputs.membershipFilter = allowOnly({});
        QCOMPARE(groupKeys(ModelChoices::localProviderModelGroups(inputs)), QStringList{u"custom"_s});
    }

    void editedModelsStandInForTheActiveProvider()
    {
        ModelChoices::LocalInputs inputs = twoProviders();
        // "acme" is the active key, so the edited list takes the place of its three saved models.
        inputs.editedConfiguredModels = {model(u"draft"_s)};
        QCOMPARE(ids(ModelChoices::localProviderModelGroups(inputs)[1].models), QStringList{u"acme/draft"_s});

        // A provider being edited but not yet written joins the custom group.
        inputs.activeKey = u"newco"_s;
        QCOMPARE(ids(ModelChoices::localProviderModelGroups(inputs)[1].models),
                 (QStringList{u"acme/fast"_s, u"acme/slow"_s, u"newco/draft"_s}));
    }

    void runtimeMerge()
    {
        const QList<ProviderModelGroup> local = ModelChoices::localProviderModelGroups(twoProviders());
        // Each entry covers one case: an unlisted hosted model, a known model with new name and
        // tags, a new custom model, an id without a provider, an unknown provider, and a repeat
        // whose name must lose to the first.
        const QList<ModelOption> core{runtime(u"quorvex/qwen3.7-max"_s, u"Max"_s),
                                      runtime(u"acme/fast"_s, u"Fast (core)"_s, {u"default"_s}),
                                      runtime(u"acme/new"_s, u"New"_s),
                                      runtime(u"bare-model"_s, u"Bare"_s),
                                      runtime(u"other/x"_s, u"Other"_s),
                                      runtime(u"acme/new"_s, u"Repeated"_s)};
        const QList<ProviderModelGroup> merged = ModelChoices::mergeModelGroups(local, core);
        QCOMPARE(groupKeys(merged), (QStringList{u"quorvex"_s, u"custom"_s}));
        // The hosted group keeps to its (plan-filtered) list.
        QCOMPARE(ids(merged[0].models), (QStringList{u"quorvex/deepseek-v4-pro"_s, u"quorvex/kimi-k3"_s}));
        // Custom providers' unknown models are appended; an id without "/" and
        // a provider nobody configured stay out.
        QCOMPARE(ids(merged[1].models), (QStringList{u"acme/fast"_s, u"acme/slow"_s, u"acme/new"_s}));
        // For a model on both sides the core's name and tags win, while its place in the list
        // stays.
        QCOMPARE(merged[1].models[0].name, u"Fast (core)"_s);
        QCOMPARE(merged[1].models[0].tags, QStringList{u"default"_s});
        QCOMPARE(merged[1].models[2].name, u"New"_s);

        // The merge only extends groups that exist: without local groups the core's models have
        // nowhere to go. The other way round, an empty core list changes nothing.
        QVERIFY(ModelChoices::mergeModelGroups({}, core).isEmpty());
        QCOMPARE(ids(ModelChoices::flattenModelGroups(ModelChoices::mergeModelGroups(local, {}))),
                 ids(ModelChoices::flattenModelGroups(local)));
    }

    void mergeKeepsBaseNamesWhenTheCoreHasNone()
    {
        // With false as the last argument "p/b" is not appended. The core's empty name and tags
        // must not wipe out those already known for "p/a".
        const QList<ModelOption> merged = ModelChoices::mergeModelOptions(
            {runtime(u"p/a"_s, u"Mine"_s, {u"t"_s})}, {runtime(u"p/a"_s, QString()), runtime(u"p/b"_s, u"B"_s)}, false);
        QCOMPARE(ids(merged), QStringList{u"p/a"_s});
        QCOMPARE(merged[0].name, u"Mine"_s);
        QCOMPARE(merged[0].tags, QStringList{u"t"_s});
    }

    void activeProviderKey_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<std::optional<QString>>("agentModel");
        QTest::addColumn<QString>("key");
        const std::optional<QString> none;
        QTest::newRow("hosted source") << u"quorvex"_s << u"acme"_s << none << u"quorvex"_s;
        // The selected key is returned with its blank, so a caller has to expect untrimmed text.
        QTest::newRow("form provider, untrimmed") << u"custom"_s << u" acme"_s << none << u" acme"_s;
        // Only the part before the first slash is the provider, so "acme/x/y" gives "acme".
        QTest::newRow("agent's provider") << u"custom"_s << QString() << std::optional<QString>(u"acme/x/y"_s) << u"acme"_s;
        // The source says custom, so an agent on the hosted provider does not switch the key to
        // "quorvex" and the plain "custom" is used.
        QTest::newRow("agent on the hosted provider") << u"custom"_s << QString() << std::optional<QString>(u"quorvex/x"_s)
                                                      << u"custom"_s;
        QTest::newRow("agent model without provider") << u"custom"_s << QString() << std::optional<QString>(u"x"_s)
                                                      << u"custom"_s;
        QTest::newRow("nothing") << QString() << QString() << none << u"custom"_s;
    }

    void activeProviderKey()
    {
        QFETCH(QString, source);
        QFETCH(QString, selected);
        QFETCH(std::optional<QString>, agentModel);
        QTEST(ModelChoices::activeModelProviderKey(source, selected, agentModel), "key");
    }

    void activeProviderOptions()
    {
        const std::optional<QList<PresetModel>> preset = QList<PresetModel>{model(u"qwen3.6-plus"_s)};
        // The preset steps in only for the hosted provider. The same call for "acme" has to stay
        // empty.
        QCOMPARE(ids(ModelChoices::localModelOptionsForActiveProvider(u"quorvex"_s, {}, preset)),
                 QStringList{u"quorvex/qwen3.6-plus"_s});
        QVERIFY(ModelChoices::localModelOptionsForActiveProvider(u"acme"_s, {}, preset).isEmpty());
        // The key must be followed by a slash or be the whole id, so "acmex/b" is refused even
        // though it begins with "acme".
        QCOMPARE(ids(ModelChoices::modelsForActiveProvider({runtime(u"acme/a"_s, u"A"_s), runtime(u"acmex/b"_s, u"B"_s),
                                                            runtime(u"acme"_s, u"Bare"_s)},
                                                           u"acme"_s)),
                 (QStringList{u"acme/a"_s, u"acme"_s}));
    }

    void composerDefault()
    {
        const QList<ProviderModelGroup> groups{{u"custom"_s, u"Custom"_s, {runtime(u"acme/a"_s, u"A"_s)}}};
        const QList<ModelOption> settings{runtime(u"acme/s"_s, u"S"_s)};
        // A chosen model stays.
        QVERIFY(!ModelChoices::composerDefaultChoice(u"p/mine"_s, u"p/core"_s, groups, settings));
        // Blanks count as no choice, so the core's default is used, trimmed. value_or() turns a
        // missing choice into an empty text, which then fails the comparison.
        QCOMPARE(ModelChoices::composerDefaultChoice(u" \n"_s, u" p/core "_s, groups, settings).value_or(QString()), u"p/core"_s);
        // A "-" or blank from the core means no default. The first model of the groups comes next,
        // then the first from the settings, and with neither there is no choice at all.
        QCOMPARE(ModelChoices::composerDefaultChoice(QString(), u"-"_s, groups, settings).value_or(QString()), u"acme/a"_s);
        QCOMPARE(ModelChoices::composerDefaultChoice(QString(), u" "_s, {}, settings).value_or(QString()), u"acme/s"_s);
        QVERIFY(!ModelChoices::composerDefaultChoice(QString(), u"-"_s, {}, {}));
    }
};

QTEST_GUILESS_MAIN(tst_ModelChoices)
#include "tst_ModelChoices.moc"
