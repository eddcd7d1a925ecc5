/*
 * Runs one shared set of refresh checks over three list models, then two checks that concern a
 * single model each. A factory builds its model under the owner it is given and returns a probe:
 * the model, a closure that turns neutral key and text rows into that model's own records, and the
 * roles that read key and text back. The test table holds the factories, not the models, so a
 * model is first built inside the test and dies with that row's owner.
 */
#include "Features/Settings/Account/KeyBillingListModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelRowListModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Providers/PresetModelListModel.h"
#include "KeyedListModelCheck.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// The key is derived from the id: "a" gives "sk-a", which is also how the full key in
// fullKeysChangeEveryCard begins.
KeyBillingInfo billingRecord(const QString &keyId, const QString &name)
{
    KeyBillingInfo record;
    record.keyId = keyId;
    record.key = QStringLiteral("sk-") + keyId;
    record.keyName = name;
    return record;
}

KeyedListModelProbe keyCards(QObject *owner)
{
    auto *model = new KeyBillingListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<KeyBillingInfo> records;
                for (const KeyedRow &row : rows)
                    records.append(billingRecord(row.key, row.text));
                model->setRecords(records, {}, {});
            },
            KeyBillingListModel::KeyIdRole, KeyBillingListModel::DisplayNameRole};
}

KeyedListModelProbe presetModels(QObject *owner)
{
    auto *model = new PresetModelListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<PresetModel> models;
                for (const KeyedRow &row : rows)
                    models.append(PresetModel{row.key, row.text});
                model->setValues(models);
            },
            PresetModelListModel::ModelIdRole, PresetModelListModel::LabelRole};
}

KeyedListModelProbe coreModelRows(QObject *owner)
{
    // Rows go into the settings object, not straight into the list model, so this probe also
    // covers the link between the two. Both belong to the owner, which keeps the pointer held by
    // the closure valid as long as the model.
    auto *settings = new ModelSettingsViewModel(owner);
    auto *model = new ModelRowListModel(owner);
    model->setModelSettings(settings);
    return {model,
            [settings](const QList<KeyedRow> &rows) {
                QList<ModelInfo> models;
                for (const KeyedRow &row : rows) {
                    ModelInfo info;
                    info.modelId = row.key;
                    // The input field carries the probe's text because InputRole is the role it is
                    // read back through.
                    info.input = row.text;
                    models.append(info);
                }
                settings->setModels(models);
            },
            ModelRowListModel::ModelIdRole, ModelRowListModel::InputRole};
}

} // namespace

class tst_SettingsListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyedRefreshes_data()
    {
        QTest::addColumn<KeyedListModelFactory>("factory");
        // The explicit conversion matters: QTest takes a cell's type from the value, and a bare
        // function would not match the column.
        QTest::newRow("billing key cards") << KeyedListModelFactory(keyCards);
        QTest::newRow("provider model tiles") << KeyedListModelFactory(presetModels);
        QTest::newRow("core model rows") << KeyedListModelFactory(coreModelRows);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // Leaving the scope deletes the model and its helpers, after the checks are done.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }

    // The hosted tiles and the custom rows read the context in whole thousands or millions.
    void modelContextWindowText()
    {
        PresetModelListModel models;
        PresetModel small{QStringLiteral("small")};
        small.contextWindow = 999;
        PresetModel common{QStringLiteral("common")};
        common.contextWindow = 128000;
        PresetModel long_{QStringLiteral("long")};
        long_.contextWindow = 1048576;
        models.setValues({small, common, long_});
        const auto text = [&models](int row) {
            return models.index(row).data(PresetModelListModel::ContextWindowTextRole).toString();
        };
        // 999 stays below the first unit, 128000 / 1000 gives 128K, and 1048576 / 1000000 is cut
        // to 1M.
        QCOMPARE(text(0), QStringLiteral("999"));
        QCOMPARE(text(1), QStringLiteral("128K"));
        QCOMPARE(text(2), QStringLiteral("1M"));
    }

    // The full keys shape the text of every card, so a new set of them changes every row.
    void fullKeysChangeEveryCard()
    {
        KeyBillingListModel cards;
        const QList<KeyBillingInfo> records{billingRecord(QStringLiteral("a"), QString()),
                                            billingRecord(QStringLiteral("b"), QString())};
        cards.setRecords(records, {}, {});
        QAbstractItemModelTester tester(&cards, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spy starts after the first fill, so only later calls are counted.
        QSignalSpy changes(&cards, &QAbstractItemModel::dataChanged);

        // The records are the same and only the full keys differ. One signal has to span rows 0 to
        // 1, although the new key begins like the first card's "sk-a" and not like "sk-b".
        cards.setRecords(records, {}, {QStringLiteral("sk-a0123456789")});
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(changes.at(0).at(1).value<QModelIndex>().row(), 1);

        // An equal set of full keys must stay silent, so the count is still 1.
        cards.setRecords(records, {}, {QStringLiteral("sk-a0123456789")});
        QCOMPARE(changes.count(), 1);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_SettingsListModels)
#include "tst_SettingsListModels.moc"
