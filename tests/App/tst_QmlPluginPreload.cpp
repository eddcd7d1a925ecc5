#include "App/QmlPluginPreload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QTest>

// The plugins opened ahead of the engine are the ones this Qt ships: a list
// gone stale would make the start slower again without a word.
class tst_QmlPluginPreload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPluginIsTheOneItsModuleNames()
    {
        const QString importsPath = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        const QStringList openChatFiles = QmlPluginPreload::openChatPluginFiles(importsPath);
        QVERIFY(!openChatFiles.isEmpty());
        const QStringList files = QmlPluginPreload::pluginFiles(importsPath) + openChatFiles;
        for (const QString &file : files) {
            QPluginLoader loader(file);
            QVERIFY2(loader.load(), qPrintable(file + QLatin1String(": ") + loader.errorString()));
            // The module's qmldir names this very file, so the engine opens it.
            const QFileInfo info(file);
            QFile qmldir(info.dir().filePath(QStringLiteral("qmldir")));
            QVERIFY2(qmldir.open(QIODevice::ReadOnly), qPrintable(qmldir.fileName()));
            const QString name = info.completeBaseName().mid(3);
            const QList<QByteArray> lines = qmldir.readAll().split('\n');
            const QByteArray line = "plugin " + name.toUtf8();
            QVERIFY2(lines.contains(line) || lines.contains("optional " + line), qPrintable(file));
            // Only an optional plugin is skipped for its library's own registration.
            if (openChatFiles.contains(file))
                QVERIFY2(lines.contains("optional " + line), qPrintable(file));
        }
    }
};

QTEST_GUILESS_MAIN(tst_QmlPluginPreload)
#include "tst_QmlPluginPreload.moc"
