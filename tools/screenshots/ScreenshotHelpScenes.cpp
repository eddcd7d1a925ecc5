/*
 * Brings up the help assistant's window over the dashboard's status page, either empty or with two
 * questions answered. The scene installs the core, signs in, selects the tab, clears the
 * conversation and opens the window, in that order. It then polls until the popup is there and the
 * number of messages matches what the scene expects.
 */
#include "ScreenshotHelpScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Help/ViewModels/HelpAssistantWindowController.h"
#include "Localization/I18n.h"

#include <QPointer>

namespace ScreenshotHelpScenes {

using Result = ScreenshotStage::Result;

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto signingIn = stage.signInToDashboard();
    const Result shown = co_await std::move(signingIn);
    if (!shown)
        co_return shown;
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::Status);
    QPointer<HelpAssistantWindowController> help = stage.app()->services()->helpAssistant();
    // The wait below compares the exact number of messages, so anything left from an earlier
    // conversation would keep it from ending.
    help->assistant()->clearMessages();
    help->showWindow();
    if (scene == Scene::Conversation) {
        // The gateway is not started here: the table answers, in the question's language.
        help->assistant()->sendQuestion(I18n::t(QStringLiteral("help.quick.changePort")));
        help->assistant()->sendQuestion(I18n::t(QStringLiteral("help.quick.readLogs")));
    }
    // Two questions with one answer each make 4 messages; the quick questions scene sends none and
    // expects 0.
    const qsizetype shownMessages = scene == Scene::Conversation ? 4 : 0;
    auto opened = stage.waitUntil(
        [&stage, help, shownMessages] {
            // The loading flag is checked besides the count, so the scene does not end while an
            // answer is still being worked on.
            return !stage.popupWindows().isEmpty() && help && help->assistant()->messages().size() == shownMessages
                && !help->assistant()->isLoading();
        },
        QStringLiteral("the help window to open with every question answered"));
    co_return co_await std::move(opened);
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("help-quick-questions"), QStringLiteral("Help window: the quick questions of the status page"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::QuickQuestions); });
    registry.add(QStringLiteral("help-conversation"), QStringLiteral("Help window: two questions answered offline from the built-in table"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Conversation); });
}

} // namespace ScreenshotHelpScenes
