#pragma once

#include <QObject>
#include <QString>

class ChatTimelineListModel;

// The open chat as the chat page shows it: its rows, which chat they are of,
// and how many earlier messages stay hidden above the shown tail.
class ChatTimelineSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ChatTimelineListModel *timeline() const = 0;
    // The selected agent's open chat; empty while it has none.
    virtual QString currentActiveSessionId() const = 0;
    virtual int currentMessageCount() const = 0;
    virtual int hiddenEarlierCount() const = 0;
    virtual void loadEarlierMessages() = 0;

Q_SIGNALS:
    void currentActiveSessionIdChanged();
    void currentMessageCountChanged();
    void hiddenEarlierCountChanged();
};
