// The manifest written for an attached project: its members, its dates and
// where it may go.
#include "Features/Workspace/SemanticRepoMapService.h"

#include "TestHome.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ProjectManifest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theManifestNamesTheProjectAndItsLazyIndex()
    {
        TestHome home;
        const SemanticRepoMapService service;
        // The record says that indexing has not started, yet the manifest is expected to say
        // "ready": its status is not a copy of the project's.
        ProjectRecord project{u"6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10"_s, u"项目 Ünïcode"_s, u"/work/项目"_s,
                              QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), std::nullopt,
                              3, ProjectIndexStatus::notStarted};
        // Runs the event loop until the coroutine is done, so the file can be opened right after.
        QCoro::waitFor(service.bootstrapProject(project));
        QFile file(home.filePath(u".local/share/Quorvax/ProjectIndexes/6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10/manifest.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QJsonObject manifest = QJsonDocument::fromJson(bytes).object();
        // QJsonObject gives its keys sorted, so this fixes which members exist but says nothing
        // about their order in the file.
        QCOMPARE(manifest.keys(), QStringList({u"displayName"_s, u"indexVersion"_s, u"note"_s, u"projectId"_s,
                                               u"rootPath"_s, u"status"_s, u"updatedAt"_s}));
        // The order in the text has to be looked up in the raw bytes.
        QVERIFY(bytes.indexOf("\"displayName\"") < bytes.indexOf("\"updatedAt\""));
        QCOMPARE(manifest.value(u"displayName"_s).toString(), project.displayName);
        QCOMPARE(manifest.value(u"rootPath"_s).toString(), project.rootPath);
        QCOMPARE(manifest.value(u"indexVersion"_s).toInteger(), 3);
        QCOMPARE(manifest.value(u"status"_s).toString(), u"ready"_s);
        // Pins the note by its length alone, so a change of wording that alters the length shows
        // up here.
        QCOMPARE(manifest.value(u"note"_s).toString().size(), 77);
        // UTC in whole seconds, with no fraction and no numeric offset.
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"_s)
                    .match(manifest.value(u"updatedAt"_s).toString())
                    .hasMatch());
    }

    void onlyAnUpperCaseUuidNamesAManifestFolder_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper-case uuid") << u"6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10"_s << true;
        QTest::newRow("lower-case uuid") << u"6f1d3c1a-0b52-4e0f-9d63-3b7a9b2c5e10"_s << false;
        QTest::newRow("parent folder") << u"../x"_s << false;
        // Starts with a valid id, so a check of the beginning alone would let it through. From
        // `indexes` the path climbs back out and ends in the home's `x` folder, as "../x" does.
        QTest::newRow("nested") << u"6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10/../../x"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void onlyAnUpperCaseUuidNamesAManifestFolder()
    {
        QFETCH(QString, projectId);
        QFETCH(bool, accepted);
        TestHome home;
        const SemanticRepoMapService service(home.filePath(u"indexes"_s));
        RepoMapManifest manifest;
        manifest.projectId = projectId;
        manifest.updatedAt = QDateTime::currentDateTimeUtc();
        const auto written = service.writeManifest(manifest);
        QCOMPARE(written.has_value(), accepted);
        // Both climbing ids would write here, so the file must be absent in every row, even if the
        // call reported a failure.
        QCOMPARE(QFile::exists(home.filePath(u"x/manifest.json"_s)), false);
        if (accepted)
            QVERIFY(written->startsWith(home.filePath(u"indexes/"_s)));
    }
};

QTEST_GUILESS_MAIN(tst_ProjectManifest)
#include "tst_ProjectManifest.moc"
