#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ChatTimelineListModel;
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatTimelineListModel.h")

// The open chat as the chat page shows it: its rows, which chat they are of,
// and how many earlier messages stay hidden above the shown tail.
class ChatTimelineSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(ChatTimelineListModel *model READ model CONSTANT)
    Q_PROPERTY(QString currentActiveSessionId READ currentActiveSessionId NOTIFY currentActiveSessionIdChanged)
    Q_PROPERTY(int currentMessageCount READ currentMessageCount NOTIFY currentMessageCountChanged)
    Q_PROPERTY(int hiddenEarlierCount READ hiddenEarlierCount NOTIFY hiddenEarlierCountChanged)

public:
    using QObject::QObject;

    virtual ChatTimelineListModel *model() const = 0;
    // The selected agent's open chat; empty while it has none.
    virtual QString currentActiveSessionId() const = 0;
    virtual int currentMessageCount() const = 0;
    virtual int hiddenEarlierCount() const = 0;
    Q_INVOKABLE virtual void loadEarlierMessages() = 0;

Q_SIGNALS:
    void currentActiveSessionIdChanged();
    void currentMessageCountChanged();
    void hiddenEarlierCountChanged();
};
