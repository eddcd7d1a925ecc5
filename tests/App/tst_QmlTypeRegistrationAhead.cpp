/*
 * Checks that QML modules can have their types registered with the process before an engine
 * imports them, without any type ending up registered twice. The helpers read Qt's process-wide
 * type table and compile small QML snippets to force real imports, so a test can compare the table
 * around each step. The plugins are loaded before the first test. Later tests call the
 * registration directly, run it against an engine loading the app's files, and check when it
 * applies at all.
 */
#include "App/QmlTypeRegistrationAhead.h"
#include "App/SignedInStartFiles.h"

#include <QLibraryInfo>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QtQml/private/qqmlmetatype_p.h>

#include <memory>
#include <vector>

namespace {
// The registrations are the process's own, so each test takes modules no
// earlier test has imported.
int typeCount(const QString &uri)
{
    int count = 0;
    for (const QQmlType &type : QQmlMetaType::qmlAllTypes()) {
        // The whole URI is compared, so types of QtQuick.Templates do not count towards QtQuick.
        if (QString(type.module()) == uri)
            ++count;
    }
    return count;
}

// A module registered twice holds each of its named types twice over (its
// anonymous ones repeat once per version as it is).
QStringList typesRegisteredTwice(const QStringList &uris)
{
    QSet<QString> seen;
    QStringList twice;
    for (const QQmlType &type : QQmlMetaType::qmlAllTypes()) {
        const QString uri = type.module();
        if (!uris.contains(uri) || type.elementName().isEmpty())
            continue;
        // Version and C++ type belong to the key because one QML name may rightly be registered
        // for several versions. QtQuick's Item at 2.15 gives "QtQuick/Item 527 QQuickItem*", as 2
        // * 256 + 15 is 527.
        const QString key = uri + QLatin1Char('/') + type.elementName() + QLatin1Char(' ')
                            + QString::number(type.version().toEncodedVersion<quint16>()) + QLatin1Char(' ')
                            + QString::fromLatin1(type.typeId().name());
        if (seen.contains(key))
            twice.append(key);
        seen.insert(key);
    }
    return twice;
}

std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml, QString *errors)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:///registration-ahead.qml")));
    // The object is null when the snippet fails to compile or an import is not found; the error
    // text is copied out before the component goes.
    std::unique_ptr<QObject> object(component.create());
    *errors = component.errorString();
    return object;
}

// A loader going out of scope does not unload its library, so the plugins stay for the whole run.
// A failed check returns from this helper only, but a failure within initTestCase keeps the tests
// from running.
void loadPlugins()
{
    for (const QString &file : QmlTypeRegistrationAhead::pluginFiles(QLibraryInfo::path(QLibraryInfo::QmlImportsPath)))
        QVERIFY2(QPluginLoader(file).load(), qPrintable(file));
}
}

// Qt Test runs the slots in the order they are declared, and what one registers is still there for
// the next.
class tst_QmlTypeRegistrationAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { loadPlugins(); }

    void registersEachModuleOnce_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QByteArray>("firstImport");
        QTest::addColumn<QByteArray>("laterImport");
        QTest::newRow("Qt Quick") << QStringLiteral("QtQuick") << QByteArray("import QtQuick\nItem {}")
                                  << QByteArray("import QtQuick 2.15\nItem {}");
        QTest::newRow("Templates") << QStringLiteral("QtQuick.Templates")
                                   << QByteArray("import QtQuick.Templates as T\nT.Control {}")
                                   << QByteArray("import QtQuick.Templates 6.2 as T\nT.Control {}");
        QTest::newRow("a layer") << QStringLiteral("Zorvath.DesignSystem")
                                 << QByteArray("import QtQuick\nimport Zorvath.DesignSystem\nItem {}")
                                 << QByteArray("import QtQuick\nimport Zorvath.DesignSystem 1.0\nItem {}");
    }

    // The import that follows finds the types there and adds none, and a
    // second engine's import, versioned or not, still works.
    void registersEachModuleOnce()
    {
        QFETCH(QString, uri);
        QFETCH(QByteArray, firstImport);
        QFETCH(QByteArray, laterImport);
        // Starting from zero shows that the types counted next come from registerModule and not
        // from an earlier import.
        QCOMPARE(typeCount(uri), 0);
        QVERIFY(QmlTypeRegistrationAhead::registerModule(uri));
        // Read before the second call, so the comparisons further down would also catch types
        // added by that call.
        const int registered = typeCount(uri);
        QVERIFY(registered > 0);
        QVERIFY(!QmlTypeRegistrationAhead::registerModule(uri));

        QString errors;
        QQmlEngine first;
        first.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QVERIFY2(create(first, firstImport, &errors), qPrintable(errors));
        QCOMPARE(typeCount(uri), registered);
        QQmlEngine later;
        later.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QVERIFY2(create(later, laterImport, &errors), qPrintable(errors));
        QCOMPARE(typeCount(uri), registered);
    }

    // Left to the import as before: a module imported already, one whose
    // registration Qt does not hold.
    void leavesToTheImport_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QByteArray>("importFirst");
        QTest::newRow("imported first") << QStringLiteral("QtQuick.Layouts")
                                        << QByteArray("import QtQuick.Layouts\nRowLayout {}");
        QTest::newRow("no registration") << QStringLiteral("Zorvath.NoSuchModule") << QByteArray();
    }

    void leavesToTheImport()
    {
        QFETCH(QString, uri);
        QFETCH(QByteArray, importFirst);
        QQmlEngine engine;
        if (!importFirst.isEmpty()) {
            QString errors;
            QVERIFY2(create(engine, importFirst, &errors), qPrintable(errors));
        }
        // Counted after the import, so a difference can only come from registerModule. For the
        // unknown module both counts are 0.
        const int before = typeCount(uri);
        QVERIFY(!QmlTypeRegistrationAhead::registerModule(uri));
        QCOMPARE(typeCount(uri), before);
        QVERIFY(typesRegisteredTwice({uri}).isEmpty());
    }

    // The app's start: the worker and the loader thread importing the same
    // modules at once register each of them once, whichever comes first.
    void racesTheLoaderThreadWithoutDuplicates()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QmlTypeRegistrationAhead::start();
        const QList<QUrl> files = QList<QUrl>{QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml"))}
                                  + SignedInStartFiles::all();
        // Declared after the engine, so the components are destroyed before it.
        std::vector<std::unique_ptr<QQmlComponent>> components;
        // All loads are begun before any is waited for, which lets them overlap with the
        // registration.
        for (const QUrl &file : files)
            components.push_back(std::make_unique<QQmlComponent>(&engine, file, QQmlComponent::Asynchronous));
        for (const auto &component : components) {
            // Loading ends through the event loop, which this wait keeps running. It may also end
            // in an error, hence the separate check for ready.
            QTRY_VERIFY_WITH_TIMEOUT(!component->isLoading(), 30000);
            QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        }
        // The type table is examined only once the pool's work is done; before that, a late
        // duplicate could be missed.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));

        const QStringList uris = QmlTypeRegistrationAhead::moduleUris();
        QCOMPARE(typesRegisteredTwice(uris), QStringList());
        // A list gone stale would leave the loader its work without a word.
        for (const QString &uri : uris)
            QVERIFY2(QQmlMetaType::latestModuleVersion(uri).isValid(), qPrintable(uri));
    }

    void appliesOnlyWithoutImportPathsOfTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("applies");
        QTest::newRow("none") << QByteArray() << true;
        QTest::newRow("QML_IMPORT_PATH") << QByteArray("QML_IMPORT_PATH") << false;
        QTest::newRow("QML2_IMPORT_PATH") << QByteArray("QML2_IMPORT_PATH") << false;
    }

    void appliesOnlyWithoutImportPathsOfTheEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, applies);
        if (!variable.isEmpty())
            qputenv(variable.constData(), "/elsewhere/qml");
        // The result is kept and the variable removed before comparing, since a failed comparison
        // returns at once and would leave the variable set for the next row.
        const bool applied = QmlTypeRegistrationAhead::applies();
        if (!variable.isEmpty())
            qunsetenv(variable.constData());
        QCOMPARE(applied, applies);
    }
};

QTEST_MAIN(tst_QmlTypeRegistrationAhead)
#include "tst_QmlTypeRegistrationAhead.moc"
