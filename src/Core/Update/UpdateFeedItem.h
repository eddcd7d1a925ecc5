#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The newest item of an update feed (the first `item`), as the interactive
// update shows and downloads it. Missing parts stay empty: the download
// checks them and refuses what it cannot verify.
struct UpdateFeedItem
{
    QString version;
    QString title;
    QString notes;
    QUrl enclosureUrl;
    std::optional<qint64> length;
    QByteArray edSignature;

    static std::optional<UpdateFeedItem> newestIn(const QByteArray &feed);
};
