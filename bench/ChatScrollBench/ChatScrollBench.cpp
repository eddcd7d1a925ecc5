// Scrolling the chat page's timeline: the time of one wheel-sized scroll step,
// laid out and drawn, in a chat of 5,000 messages against the same step in a
// chat of 50, and how many rows the list holds afterwards. A timeline that
// builds rows per message would grow with the chat; ours should not.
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

struct Run
{
    double medianStepMs = 0;
    int rowsHeld = 0;
};

// Scrolls up from the newest row one step at a time, turning back at the top.
Run scroll(QQmlEngine &engine, int messageCount)
{
    ChatTimelineListModel model;
    model.reset(conversation(messageCount), {}, {});

    QQuickWindow window;
    window.resize(900, 700);
    QQmlComponent component(&engine);
    component.setData("import Zorvath.Features.Chat\nChatTimelineSurface { width: 900; height: 700 }\n", QUrl());
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("timelineModel"),
                                                                             QVariant::fromValue(&model)}}));
    auto *surface = qobject_cast<QQuickItem *>(object.get());
    if (!surface) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    surface->setParentItem(window.contentItem());
    window.show();
    auto *list = surface->property("list").value<QQuickItem *>();
    QMetaObject::invokeMethod(surface, "scrollToBottom", Q_ARG(QVariant, false));
    window.grabWindow();

    std::vector<double> steps;
    qreal direction = -1;
    for (int i = 0; i < kSteps; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qreal before = list->property("contentY").toReal();
        list->setProperty("contentY", before + direction * kStep);
        window.grabWindow();
        steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (list->property("atYBeginning").toBool())
            direction = 1;
        else if (list->property("atYEnd").toBool())
            direction = -1;
    }
    std::sort(steps.begin(), steps.end());
    auto *content = list->property("contentItem").value<QQuickItem *>();
    return {steps[steps.size() / 2], int(content->childItems().size())};
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    const Run shortChat = scroll(engine, kShortChat);
    const Run longChat = scroll(engine, kLongChat);
    BenchFigure::print("timeline scroll step, 5000 vs 50 messages", longChat.medianStepMs, shortChat.medianStepMs,
                       "about 1x, under 16.7 ms");
    std::printf("rows held by the list after %d steps: %d (5000 messages), %d (50 messages)\n", kSteps,
                longChat.rowsHeld, shortChat.rowsHeld);
    return 0;
}
