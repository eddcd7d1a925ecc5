#pragma once

#include "Features/Chat/AnswerRendering/MessageTextItem.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The rules the message views draw by, for QML: what a row shows (header,
// action row, rich-rendering offer), which media an answer names, how files
// and times are labelled. Stateless; each view makes its own.
class ChatBubbleRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // How AttachmentThumbnail draws a file.
    enum class ThumbnailKind { Image, Video, Audio, Other };
    Q_ENUM(ThumbnailKind)

    explicit ChatBubbleRules(QObject *parent = nullptr);

    // role, taskStatus and runPhase carry ChatTimelineListModel's enum values;
    // runPhase is undefined while the row has no run.
    Q_INVOKABLE static bool isStreamingState(int role, const QVariant &runPhase, bool isStreamingDraft,
                                             int taskStatus);
    Q_INVOKABLE static bool showsTopWorkStatus(int role, bool isStreaming, const QDateTime &completedAt);
    Q_INVOKABLE static bool canActivateRichMarkdown(int role, bool isStreaming, bool allowsRichMarkdown,
                                                    bool activated, const QString &content);
    Q_INVOKABLE static QString formatTimestamp(const QDateTime &timestamp);
    // The app's font at this pixel size, measured as QML's FontMetrics does:
    // the advance of a text and the height of a line.
    Q_INVOKABLE static qreal textAdvance(const QString &text, int pixelSize);
    Q_INVOKABLE static qreal lineHeight(int pixelSize);
    // Read from the message in C++, so an answer's text is not copied into
    // the script engine to be scanned.
    Q_INVOKABLE static QList<QUrl> scanMediaUrls(const MessageTextItem *message);
    Q_INVOKABLE static QString trimmedDraft(const QString &draft);

    // The work status header: {text, symbol} of the phase label, with an
    // empty text when the duration shows instead.
    Q_INVOKABLE static QVariantMap statusLabel(const QVariant &runPhase, bool cancellationRequested,
                                               const QVariant &attempt, const QVariant &maxAttempts);
    Q_INVOKABLE static bool offersRetry(const QVariant &runPhase);
    Q_INVOKABLE static bool countsLiveTime(const QVariant &runPhase, bool isStreamingDraft, const QDateTime &start,
                                           const QDateTime &end);
    Q_INVOKABLE static QString durationText(const QDateTime &start, const QDateTime &end, const QDateTime &now);

    Q_INVOKABLE static ThumbnailKind thumbnailKind(const QUrl &url);
    Q_INVOKABLE static QString thumbnailIcon(const QUrl &url);
    Q_INVOKABLE static bool previewIsImage(const QUrl &url);
    Q_INVOKABLE static QString previewIcon(const QUrl &url);
    Q_INVOKABLE static QString previewTypeLabel(const QUrl &url);
    Q_INVOKABLE static QString fileChipIcon(const QString &path);
    Q_INVOKABLE static QString fileName(const QString &path);
    Q_INVOKABLE static QString urlFileName(const QUrl &url);
    // The local path of a file URL; empty for any other URL.
    Q_INVOKABLE static QString localPath(const QUrl &url);
    Q_INVOKABLE static QString mediaTime(double seconds);
    // The image source of a video's first frame (VideoThumbnailProvider).
    Q_INVOKABLE static QString videoThumbnailSource(const QUrl &url);
    Q_INVOKABLE static bool isExistingFile(const QUrl &url);
    Q_INVOKABLE static bool isExistingFolder(const QUrl &url);

    Q_INVOKABLE static void copyText(const QString &text);
    // The file in the application the desktop assigns to it, a folder in the
    // file manager; a file the desktop would run is only shown (FileOpener).
    Q_INVOKABLE static bool openWithSystem(const QString &path);
    Q_INVOKABLE static bool revealInFileManager(const QString &path);
};
