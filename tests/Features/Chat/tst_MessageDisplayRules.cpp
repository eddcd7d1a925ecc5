/*
 * Checks the rules that decide how a chat message is displayed: which media paths are found in its
 * text, which status, duration and time it shows, whether it counts as streaming, and which icon
 * and label a file gets. Most tests are tables, where a _data slot lists the cases and the slot of
 * the same name runs once per row. The functions under test take their input as arguments, so rows
 * don't depend on each other; only the media scan and the folder test need real files.
 */
#include "Features/Chat/Models/MessageFileKinds.h"
#include "Features/Chat/Models/MessageMediaLinks.h"
#include "Features/Chat/Models/WorkStatusLabel.h"
#include "Features/Chat/ViewModels/ChatBubbleRules.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include "TestHome.h"

#include <QDir>
#include <QTest>

#include <cmath>
#include <limits>

using Phase = ChatRunPhase::Case;
using Model = ChatTimelineListModel;

// QFETCH looks a column up by name and needs the exact type given to addColumn, so enum values are
// cast to int in the rows and compared as int. A plain literal streamed into a row is stored as a
// QString.
class tst_MessageDisplayRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A path starts with a slash and ends right after a known extension. What follows decides
    // whether it counts: punctuation, quotes, brackets and line ends are left out of it, while a
    // letter or digit, as in .png2 or .mp4x, cancels the match. Upper-case extensions match and
    // keep their case.
    void mediaLinksMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");

        QTest::newRow("full stop after an upper-case extension")
            << "Saved to /Users/me/clip.MOV." << QStringList{"/Users/me/clip.MOV"};
        QTest::newRow("backticks and parentheses are not part of it")
            << "see `/a/b.png` and (/c/d.mp3)" << QStringList{"/a/b.png", "/c/d.mp3"};
        QTest::newRow("end of each line ends a path")
            << "/x/one.webm\n/x/two.flac" << QStringList{"/x/one.webm", "/x/two.flac"};
        QTest::newRow("extension running on into a digit") << "/a/a.png2 here" << QStringList{};
        QTest::newRow("no leading slash") << "clip.mp4 here" << QStringList{};
        QTest::newRow("not a media extension") << "/a/report.pdf" << QStringList{};
        // The scan's list of extensions is separate from the one for thumbnails: further down,
        // logo.svg does count as an image.
        QTest::newRow("svg is not scanned") << "/a/logo.svg" << QStringList{};
        QTest::newRow("quotes and brackets around it")
            << R"(["/m/a.jpeg"] '/m/b.tiff')" << QStringList{"/m/a.jpeg", "/m/b.tiff"};
        QTest::newRow("followed by a letter") << "/m/a.mp4x" << QStringList{};
        QTest::newRow("question and exclamation marks") << "/m/a.wav? /m/b.aiff!"
                                                        << QStringList{"/m/a.wav", "/m/b.aiff"};
        // Repeats are kept at this stage; scanMediaUrls is what reduces them to one.
        QTest::newRow("named twice") << "/m/a.ogg and /m/a.ogg" << QStringList{"/m/a.ogg", "/m/a.ogg"};
    }

    void mediaLinksMatch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        // Works on the text alone: none of these paths has to exist.
        QCOMPARE(MessageMediaLinks::matchedPaths(text), paths);
    }

    // Of five mentions two survive. The clip and the song exist as files, the song's second
    // mention is dropped, gone.mp4 is missing, and folder.png has a media extension but is a
    // directory. The result follows the order of first mention, so the song comes before the clip.
    void mediaScanKeepsExistingFilesOnce()
    {
        TestHome home;
        home.writeFile("media/clip.mov", "x");
        home.writeFile("media/song.mp3", "x");
        QDir().mkpath(home.filePath("media/folder.png"));
        const QString clip = home.filePath("media/clip.mov");
        const QString song = home.filePath("media/song.mp3");
        // The arg() overload with several strings replaces all markers in one pass, so a percent
        // sign within a path can't be taken for a later marker.
        const QString text = QStringLiteral("Play %1, then %2. Again: %1\nMissing: %3 and a folder %4")
                                 .arg(song, clip, home.filePath("media/gone.mp4"), home.filePath("media/folder.png"));
        QCOMPARE(MessageMediaLinks::scanMediaUrls(text), (QList<QUrl>{QUrl::fromLocalFile(song), QUrl::fromLocalFile(clip)}));
    }

    void workStatusLabels_data()
    {
        QTest::addColumn<int>("phase"); // -1: no run
        QTest::addColumn<bool>("cancelling");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("retry");

        QTest::newRow("no run") << -1 << false << QString() << QString() << false;
        // Cancelling changes the text and symbol, but not the retry offer, which depends on the
        // phase alone: a lost connection still gives true here.
        QTest::newRow("cancel wins over any phase")
            << int(Phase::connectionLost) << true << "Cancelling" << "xmark.circle" << true;
        // Every row passes attempt 2 of 5, but only this phase shows the numbers.
        QTest::newRow("reconnecting 2 of 5")
            << int(Phase::reconnecting) << false << "Reconnecting (2/5)" << "wifi.exclamationmark" << false;
        QTest::newRow("recovery unavailable") << int(Phase::recoveryUnavailable) << false
                                              << "Response recovery unavailable"
                                              << "exclamationmark.arrow.triangle.2.circlepath" << true;
        QTest::newRow("connection lost") << int(Phase::connectionLost) << false << "Connection lost" << "wifi.slash"
                                         << true;
        QTest::newRow("connecting") << int(Phase::connecting) << false << "Connecting" << "network" << false;
        QTest::newRow("reconciling") << int(Phase::reconciling) << false << "Restoring response"
                                     << "arrow.triangle.2.circlepath" << false;
        // These phases give an empty label, which leaves room for the duration text. Failed is
        // among them and offers no retry either.
        for (Phase quiet : {Phase::preparing, Phase::sending, Phase::waitingForResponse, Phase::streaming,
                            Phase::completed, Phase::failed, Phase::cancelled}) {
            QTest::addRow("duration in phase %d", int(quiet)) << int(quiet) << false << QString() << QString() << false;
        }
    }

    void workStatusLabels()
    {
        QFETCH(int, phase);
        QFETCH(bool, cancelling);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(bool, retry);

        const std::optional<Phase> run = phase < 0 ? std::nullopt : std::optional(Phase(phase));
        const WorkStatusLabel label = WorkStatusLabel::forRun(run, cancelling, 2, 5);
        QCOMPARE(label.text, text);
        QCOMPARE(label.symbol, symbol);
        QCOMPARE(WorkStatusLabel::offersRetry(run), retry);
        // The QML face reads the model's enum value the same way.
        const QVariant role = phase < 0 ? QVariant() : QVariant(phase);
        QCOMPARE(ChatBubbleRules::statusLabel(role, cancelling, 2, 5).value("text").toString(), text);
    }

    void durations_data()
    {
        // Only exactly -1 means still running; other negative values, such as -5'000'000, are real
        // offsets that put the end before the start.
        QTest::addColumn<qint64>("startToEndMs"); // -1: still running
        QTest::addColumn<qint64>("startToNowMs");
        QTest::addColumn<QString>("text");

        QTest::newRow("live at the start") << qint64(-1) << qint64(0) << "Working for 0s";
        // Seconds are cut off, not rounded: 59'900 ms gives 59s. From 60 seconds on minutes are
        // added, so 125'000 ms gives 2m 5s, and with no hour unit 3'600'000 ms gives 60m 0s.
        QTest::newRow("live at 59.9 s") << qint64(-1) << qint64(59'900) << "Working for 59s";
        QTest::newRow("live at 60 s") << qint64(-1) << qint64(60'000) << "Working for 1m 0s";
        QTest::newRow("worked 59.9 s") << qint64(59'900) << qint64(0) << "Worked for 59s";
        QTest::newRow("worked 125 s") << qint64(125'000) << qint64(0) << "Worked for 2m 5s";
        QTest::newRow("worked an hour, no hour unit") << qint64(3'600'000) << qint64(0) << "Worked for 60m 0s";
        QTest::newRow("end before start") << qint64(-5'000'000) << qint64(0) << "Worked for 0s";
    }

    void durations()
    {
        QFETCH(qint64, startToEndMs);
        QFETCH(qint64, startToNowMs);
        QFETCH(QString, text);
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        // A null end date stands for a run in progress. In the finished rows "now" equals the
        // start, so a duration such as 2m 5s can only have been taken from the end.
        const QDateTime end = startToEndMs == -1 ? QDateTime() : start.addMSecs(startToEndMs);
        QCOMPARE(WorkStatusLabel::durationText(start, end, start.addMSecs(startToNowMs)), text);
        // Without a start there is nothing to measure, so the bare word is returned whether or not
        // an end is known.
        QCOMPARE(WorkStatusLabel::durationText(QDateTime(), end, start), QStringLiteral("Working"));
    }

    // Time counts only with a start, no end, and either a live phase or a draft. The row left by
    // an earlier launch has a start but neither of the last two; without that condition, its
    // four-day-old start would keep a timer running on a dead reply.
    void liveTimeNeedsALiveRun_data()
    {
        QTest::addColumn<QVariant>("phase");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("counts");

        const QVariant streaming(int(Model::RunPhase::Streaming));
        QTest::newRow("running") << streaming << false << true << false << true;
        QTest::newRow("draft streaming") << QVariant() << true << true << false << true;
        QTest::newRow("left working by an earlier launch") << QVariant() << false << true << false << false;
        QTest::newRow("finished") << streaming << true << true << true << false;
        QTest::newRow("no start") << streaming << true << false << false << false;
    }

    void liveTimeNeedsALiveRun()
    {
        QFETCH(QVariant, phase);
        QFETCH(bool, draft);
        QFETCH(bool, started);
        QFETCH(bool, ended);
        QFETCH(bool, counts);
        const QDateTime start = started ? QDateTime::currentDateTimeUtc().addDays(-4) : QDateTime();
        const QDateTime end = ended ? QDateTime::currentDateTimeUtc() : QDateTime();
        QCOMPARE(ChatBubbleRules::countsLiveTime(phase, draft, start, end), counts);
    }

    // The role is decided first, so a user message doesn't stream even with everything else set. A
    // live phase is then enough, even over a completed status; a terminal phase still streams
    // while the message is a draft; and with no run the task status decides, where background
    // counts and timed out does not.
    void streamingState_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("phase");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("streaming");

        const int user = int(Model::MessageRole::User);
        const int answer = int(Model::MessageRole::Assistant);
        const int done = int(Model::TaskStatus::Completed);
        QTest::newRow("user never streams")
            << user << QVariant(int(Model::RunPhase::Streaming)) << true << int(Model::TaskStatus::Loading) << false;
        QTest::newRow("live run phase") << answer << QVariant(int(Model::RunPhase::Reconnecting)) << false << done << true;
        QTest::newRow("terminal run, finished") << answer << QVariant(int(Model::RunPhase::Completed)) << false << done
                                                << false;
        QTest::newRow("terminal run, still a draft") << answer << QVariant(int(Model::RunPhase::Failed)) << true << done
                                                     << true;
        QTest::newRow("no run, background task") << answer << QVariant() << false
                                                 << int(Model::TaskStatus::Background) << true;
        QTest::newRow("no run, timed out") << answer << QVariant() << false << int(Model::TaskStatus::TimedOut) << false;
    }

    void streamingState()
    {
        QFETCH(int, role);
        QFETCH(QVariant, phase);
        QFETCH(bool, draft);
        QFETCH(int, status);
        QFETCH(bool, streaming);
        QCOMPARE(ChatBubbleRules::isStreamingState(role, phase, draft, status), streaming);
    }

    void headerAndRichOffer()
    {
        const int answer = int(Model::MessageRole::Assistant);
        const int user = int(Model::MessageRole::User);
        const QDateTime now = QDateTime::currentDateTime();
        // For an answer, either the flag or a valid date is enough, and with neither the status is
        // hidden. A user message doesn't show it even with both.
        QVERIFY(ChatBubbleRules::showsTopWorkStatus(answer, false, now));
        QVERIFY(ChatBubbleRules::showsTopWorkStatus(answer, true, QDateTime()));
        QVERIFY(!ChatBubbleRules::showsTopWorkStatus(answer, false, QDateTime()));
        QVERIFY(!ChatBubbleRules::showsTopWorkStatus(user, true, now));

        // The tag is written with a space and in capitals on purpose: it must still be recognised
        // as a table, while the plain <b> in the last check is not enough.
        const QString table = QStringLiteral("Result:\n< TABLE><tr><td>1</td></tr></table>");
        QVERIFY(ChatBubbleRules::canActivateRichMarkdown(answer, false, false, false, table));
        // Each of these four calls changes one argument of the accepted one, which shows that each
        // condition blocks the offer by itself.
        QVERIFY(!ChatBubbleRules::canActivateRichMarkdown(answer, false, true, false, table));
        QVERIFY(!ChatBubbleRules::canActivateRichMarkdown(answer, false, false, true, table));
        QVERIFY(!ChatBubbleRules::canActivateRichMarkdown(answer, true, false, false, table));
        QVERIFY(!ChatBubbleRules::canActivateRichMarkdown(user, false, false, false, table));
        QVERIFY(!ChatBubbleRules::canActivateRichMarkdown(answer, false, false, false, QStringLiteral("plain <b>x</b>")));
    }

    void timestamps()
    {
        // The current day gives the time alone. Another day puts month and day in front, without
        // the year, so 7 March 2024 reads 03-07. A null date gives an empty string.
        const QDateTime today(QDate::currentDate(), QTime(14, 5));
        QCOMPARE(ChatBubbleRules::formatTimestamp(today), QStringLiteral("14:05"));
        const QDateTime march(QDate(2024, 3, 7), QTime(14, 5));
        QCOMPARE(ChatBubbleRules::formatTimestamp(march), QStringLiteral("03-07 14:05"));
        QCOMPARE(ChatBubbleRules::formatTimestamp(QDateTime()), QString());
    }

    // Kind, thumbnail icon, label and chip icon follow separate rules, so a change to one list
    // doesn't carry over to the others. A video has its own kind but the general doc.fill icon,
    // deck.key has a special icon only on the chip, and main.cpp only on the thumbnail.
    void fileIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("thumbnailIcon");
        QTest::addColumn<QString>("previewLabel");
        QTest::addColumn<QString>("chipIcon");

        using Kind = MessageFileKinds::ThumbnailKind;
        QTest::newRow("PDF in capitals") << "Report.PDF" << int(Kind::Other) << "doc.fill" << "PDF" << "doc.richtext";
        QTest::newRow("markdown") << "notes.MD" << int(Kind::Other) << "doc.plaintext" << "MD" << "doc.text";
        QTest::newRow("no extension") << "Makefile" << int(Kind::Other) << "doc.fill" << "FILE" << "doc";
        QTest::newRow("tif is not tiff") << "scan.tif" << int(Kind::Other) << "doc.fill" << "TIF" << "doc";
        // Only the part after the last dot counts, so this is GZ and not TAR.GZ.
        QTest::newRow("last extension counts") << "archive.tar.gz" << int(Kind::Other) << "archivebox.fill" << "GZ"
                                               << "archivebox";
        QTest::newRow("m4v plays as video") << "clip.m4v" << int(Kind::Video) << "doc.fill" << "M4V" << "doc";
        QTest::newRow("ogg plays as audio") << "song.ogg" << int(Kind::Audio) << "doc.fill" << "OGG" << "doc";
        QTest::newRow("svg is a picture") << "logo.svg" << int(Kind::Image) << "doc.fill" << "SVG" << "doc";
        QTest::newRow("keynote deck") << "deck.key" << int(Kind::Other) << "doc.fill" << "KEY" << "rectangle.on.rectangle";
        QTest::newRow("source code") << "main.cpp" << int(Kind::Other) << "chevron.left.forwardslash.chevron.right"
                                     << "CPP" << "doc";
    }

    void fileIcons()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, thumbnailIcon);
        QFETCH(QString, previewLabel);
        QFETCH(QString, chipIcon);
        // The folder doesn't exist, so the results rest on the name alone and need no file on
        // disk.
        const QString path = QStringLiteral("/nowhere/") + name;
        const QUrl url = QUrl::fromLocalFile(path);
        QCOMPARE(int(MessageFileKinds::thumbnailKind(url)), kind);
        QCOMPARE(MessageFileKinds::thumbnailIcon(url), thumbnailIcon);
        QCOMPARE(MessageFileKinds::previewTypeLabel(url), previewLabel);
        QCOMPARE(MessageFileKinds::fileChipIcon(path), chipIcon);
    }

    // An existing directory overrides its extension. A path with nothing behind it is still judged
    // by its name, which is why deleted.jpg, a file not created here, counts as an image.
    void folderWithImageExtensionIsNoPicture()
    {
        TestHome home;
        QDir().mkpath(home.filePath("shots.png"));
        const QUrl folder = QUrl::fromLocalFile(home.filePath("shots.png"));
        QVERIFY(!MessageFileKinds::previewIsImage(folder));
        QCOMPARE(MessageFileKinds::previewTypeLabel(folder), QStringLiteral("FOLDER"));
        QVERIFY(MessageFileKinds::previewIsImage(QUrl::fromLocalFile(home.filePath("deleted.jpg"))));
    }

    void mediaTimes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59.9") << 59.9 << "0:59";
        QTest::newRow("60") << 60.0 << "1:00";
        // Minutes run past 60 because there is no hour part: 3725 seconds are 62 times 60 plus 5.
        // Seconds are padded to two digits and fractions are cut off.
        QTest::newRow("3725.4") << 3725.4 << "62:05";
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("negative") << -3.0 << "0:00";
        QTest::newRow("nan") << std::nan("") << "0:00";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0:00";
        // 1e19 is above the largest signed 64-bit value, about 9.22e18, and converting such a
        // double to that type is undefined in C++. Like NaN and infinity, it has to be caught
        // before the conversion.
        QTest::newRow("beyond 64-bit seconds") << 1e19 << "0:00";
    }

    void mediaTimes()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(MessageFileKinds::mediaTime(seconds), text);
    }
};

// The rules return strings, flags and numbers, so a core application without a GUI is enough to
// run them.
QTEST_GUILESS_MAIN(tst_MessageDisplayRules)
#include "tst_MessageDisplayRules.moc"
