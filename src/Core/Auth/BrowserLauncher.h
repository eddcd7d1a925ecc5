#pragma once

#include <QCoroTask>
#include <QUrl>

#include <chrono>

// Opens a web page in the user's browser and says whether that worked. The
// desktop's launcher (xdg-open) is run directly: QDesktopServices only says
// that it could start one, not that the launcher failed afterwards. A
// launcher still running after `answerWait` runs the browser in its
// foreground, which counts as opened; it is left running.
class BrowserLauncher
{
public:
    static constexpr std::chrono::milliseconds defaultAnswerWait{5'000};

    static QCoro::Task<bool> open(QUrl url, std::chrono::milliseconds answerWait = defaultAnswerWait);
};
