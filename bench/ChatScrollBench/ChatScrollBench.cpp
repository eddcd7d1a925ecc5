// Scrolling the chat page's timeline: the time of one wheel-sized scroll step,
// laid out and drawn, in a chat of 5,000 messages against the same step in a
// chat of 50, and how many rows the list holds afterwards. A timeline that
// builds rows per message would grow with the chat; ours should not. Also
// the first scroll up from the newest rows of a freshly opened 5,000-message
// chat into its older history: its slowest step against a 33 ms frame, as
// rows never shown before are made.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/ChatScrollBench
#include "BenchFigure.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLongChat = 5000;
constexpr int kShortChat = 50;
constexpr int kSteps = 60;
constexpr qreal kStep = 120;
// About 150 rows of the long chat.
constexpr int kOlderHistorySteps = 300;

QString reply(int seed)
{
    QString text = QStringLiteral("Here is what I found in **step %1**:\n\n").arg(seed);
    for (int i = 0; i < 2 + seed % 4; ++i)
        text += QStringLiteral("- the build pins compiler %1, which the release notes do not mention\n").arg(i);
    if (seed % 5 == 0)
        text += QStringLiteral("\n```sh\nmake clean && make -j3\n```\n");
    return text;
}

QList<ChatMessage> conversation(int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = i % 2 ? reply(i) : QStringLiteral("Question %1: can you check the build?").arg(i);
        message.timestamp = QDateTime::currentDateTime();
        messages.append(message);
    }
    return messages;
}

// A chat's timeline in its own window, shown from the newest row.
class Scroller
{
public:
    Scroller(QQmlEngine &engine, int messageCount)
    {
        m_model.reset(conversation(messageCount), {}, {});
        m_window.resize(900, 700);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Chat\nChatTimelineSurface { width: 900; height: 700 }\n", QUrl());
        m_object.reset(component.createWithInitialProperties({{QStringLiteral("timelineModel"), QVariant::fromValue(&m_model)}}));
        auto *surface = qobject_cast<QQuickItem *>(m_object.get());
        if (!surface) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        surface->setParentItem(m_window.contentItem());
        m_window.show();
        m_list = surface->property("list").value<QQuickItem *>();
        QMetaObject::invokeMethod(surface, "scrollToBottom", Q_ARG(QVariant, false));
        m_window.grabWindow();
    }

    // A round of `kSteps` steps on from where the last one stopped, turning
    // back at either end: the median step.
    double roundMs()
    {
        std::vector<double> steps;
        for (int i = 0; i < kSteps; ++i) {
            QElapsedTimer timer;
            timer.start();
            const qreal before = m_list->property("contentY").toReal();
            m_list->setProperty("contentY", before + m_direction * kStep);
            m_window.grabWindow();
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (m_list->property("atYBeginning").toBool())
                m_direction = 1;
            else if (m_list->property("atYEnd").toBool())
                m_direction = -1;
        }
        return BenchFigure::median(steps);
    }

    // Steps up from the newest rows, each to its drawn frame: the slowest.
    double slowestStepUpMs(int stepCount)
    {
        double slowest = 0;
        for (int i = 0; i < stepCount && !m_list->property("atYBeginning").toBool(); ++i) {
            QElapsedTimer timer;
            timer.start();
            m_list->setProperty("contentY", m_list->property("contentY").toReal() - kStep);
            m_window.grabWindow();
            slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
        }
        return slowest;
    }

    int rowsHeld() const { return int(m_list->property("contentItem").value<QQuickItem *>()->childItems().size()); }

private:
    ChatTimelineListModel m_model;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_object;
    QQuickItem *m_list = nullptr;
    qreal m_direction = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    Scroller shortChat(engine, kShortChat);
    Scroller longChat(engine, kLongChat);
    BenchFigure::print("timeline scroll step, 5000 vs 50 messages",
                       BenchFigure::interleaved([&] { return longChat.roundMs(); }, [&] { return shortChat.roundMs(); }),
                       "about 1x, under 16.7 ms");
    BenchFigure::Series olderHistory;
    for (int round = 0; round < BenchFigure::rounds; ++round) {
        Scroller opened(engine, kLongChat);
        olderHistory.add(opened.slowestStepUpMs(kOlderHistorySteps), 33);
    }
    BenchFigure::print("slowest step scrolling up into older history of a freshly opened 5000-message chat (vs a 33 ms frame)",
                       olderHistory, "<= 1x");
    std::printf("rows held by the list after %d steps: %d (5000 messages), %d (50 messages)\n", kSteps * BenchFigure::rounds,
                longChat.rowsHeld(), shortChat.rowsHeld());
    return 0;
}
