/*
 * Runs the QML view tests with a setup object that prepares the application, then each QML engine,
 * and cleans up at the end.
 */
#include "AttachmentFixture.h"
#include "CollabPanelFixture.h"
#include "ModelOptionsFixture.h"
#include "PersonaFixture.h"
#include "PluginsPageFixture.h"
#include "ScriptedChatTimeline.h"
#include "ScriptedModelSettings.h"
#include "TestHome.h"

#include "Features/Chat/Views/VideoThumbnailProvider.h"
#include "Features/CatalogKit/Views/CatalogIconImageProvider.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest/quicktest.h>
#include <memory>

// Qt Quick Test finds these slots by name, so a renamed one is skipped without a compile error.
class ViewTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        AttachmentFixture::keepDesktopAway();
        m_home = std::make_unique<TestHome>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterType<ScriptedChatTimeline>("Zorvath.Tests", 1, 0, "ScriptedChatTimeline");
        qmlRegisterType<ScriptedModelSettings>("Zorvath.Tests", 1, 0, "ScriptedModelSettings");
        qmlRegisterType<ModelOptionsFixture>("Zorvath.Tests", 1, 0, "ModelOptionsFixture");
        qmlRegisterType<PersonaFixture>("Zorvath.Tests", 1, 0, "PersonaFixture");
        qmlRegisterType<PluginsPageFixture>("Zorvath.Tests", 1, 0, "PluginsPageFixture");
        qmlRegisterType<CollabPanelFixture>("Zorvath.Tests", 1, 0, "CollabPanelFixture");
        qmlRegisterType<AttachmentFixture>("Zorvath.Tests", 1, 0, "AttachmentFixture");
        // Image providers belong to a single engine, and each test file gets its own, so they are
        // installed here and not once per run.
        CatalogIconImageProvider::install(*engine);
        VideoThumbnailProvider::install(*engine);
    }

    // Ends the test home while the application still exists; the setup object itself outlives it.
    void cleanupTestCase() { m_home.reset(); }

private:
    std::unique_ptr<TestHome> m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zorvath_views, ViewTestSetup)
#include "tst_views.moc"
