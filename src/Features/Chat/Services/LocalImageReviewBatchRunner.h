#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Runs a turn whose attachments make it a local image review batch, in
// place of one gateway turn. It reports through the turn's reply message and
// ends the turn's run itself.
class LocalImageReviewBatchRunner
{
public:
    virtual ~LocalImageReviewBatchRunner() = default;

    virtual QCoro::Task<> runLocalImageReviewBatch(QString userText, QList<QUrl> attachments, QUuid msgId,
                                                   QString agentId, std::optional<QString> agentEmoji) = 0;
};
