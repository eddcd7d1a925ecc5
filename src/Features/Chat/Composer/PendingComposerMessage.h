#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

// A message submitted while its chat was busy, waiting in that chat's queue.
struct PendingComposerMessage
{
    QUuid id;
    QString text;
    QList<QUrl> attachments;

    friend bool operator==(const PendingComposerMessage &, const PendingComposerMessage &) = default;
};
