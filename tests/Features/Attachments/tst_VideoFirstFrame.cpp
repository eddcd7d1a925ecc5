/*
 * Drives VideoFirstFrame with real files in a temporary folder and checks what it emits and what
 * it keeps. Each case gets a path, sends it through grab(), which requests the frame and waits for
 * the grabbed signal, and then compares the image or asks cached() for the stored result. The
 * folder is shared by the whole class, so cases use different file names unless they mean to
 * overwrite a file.
 */
#include "TinyVideo.h"

#include "Features/Attachments/Services/VideoFirstFrame.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The first frame of a video the test writes, decoded by Qt Multimedia; files
// that cannot be decoded end as a null frame, and nothing crashes.
class tst_VideoFirstFrame : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // An empty string means the clip could not be written. The same name gives the same path
    // again, which the rewrite step below relies on.
    QString video(const QString &name, int width, int height, const QList<QColor> &frames)
    {
        const QString path = m_dir.filePath(name);
        return TinyVideo::write(path, width, height, frames) ? path : QString();
    }

    static QImage grab(VideoFirstFrame &frames, const QString &path)
    {
        QSignalSpy grabbed(&frames, &VideoFirstFrame::grabbed);
        frames.request(path);
        // wait() reports only signals that arrive while it runs, so the spy is also checked for
        // one emitted inside request(). On a timeout the result is a 1x1 image, which is not null,
        // so a hang cannot pass for the null frame of an undecodable file.
        if (!grabbed.wait(30000) && grabbed.isEmpty())
            return QImage(1, 1, QImage::Format_Mono);
        return grabbed.constFirst().at(1).value<QImage>();
    }

private Q_SLOTS:
    void theFirstFrameIsGrabbedAndKept()
    {
        const QString path = video(u"clip.avi"_s, 64, 48, {QColor(200, 40, 30), QColor(20, 200, 40)});
        QVERIFY(!path.isEmpty());
        VideoFirstFrame frames;
        QVERIFY(!frames.cached(path));

        const QImage frame = grab(frames, path);
        QCOMPARE(frame.size(), QSize(64, 48));
        const QColor centre = frame.pixelColor(32, 24);
        // Ranges leave room for colour shifts in encoding, yet still tell the frames apart: the
        // second frame's red of 20 fails the first condition.
        QVERIFY2(centre.red() > 150 && centre.green() < 90 && centre.blue() < 90, qPrintable(centre.name()));

        const std::optional<QImage> kept = frames.cached(path);
        QVERIFY(kept);
        QCOMPARE(kept->size(), frame.size());
        // A kept frame is not decoded again.
        QSignalSpy again(&frames, &VideoFirstFrame::grabbed);
        frames.request(path);
        QCoreApplication::processEvents();
        QVERIFY(again.isEmpty());

        // A file written anew is decoded anew.
        QVERIFY(video(u"clip.avi"_s, 32, 24, {QColor(20, 40, 220)}) == path);
        QFile rewritten(path);
        QVERIFY(rewritten.open(QIODevice::ReadWrite));
        // Moves the modification time a minute ahead, so the two versions differ even if both were
        // written within one tick of the file system's clock.
        QVERIFY(rewritten.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        rewritten.close();
        QVERIFY(!frames.cached(path));
        QCOMPARE(grab(frames, path).size(), QSize(32, 24));
    }

    void aLargeFrameIsScaledToFitTwiceTheCard()
    {
        const QString path = video(u"wide.avi"_s, 1280, 720, {QColor(90, 90, 90)});
        VideoFirstFrame frames;
        // 1280x720 shrinks by 0.4375 on both sides: 1280 becomes 560 and 720 becomes 315, so the
        // aspect ratio holds.
        QCOMPARE(grab(frames, path).size(), QSize(560, 315));
    }

    void filesThatCannotBeDecodedGiveANullFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a video") << u"broken.mp4"_s << QByteArray("this is not a video at all");
        QTest::newRow("empty") << u"empty.webm"_s << QByteArray();
        QTest::newRow("missing") << u"missing.mov"_s << QByteArray("-");
    }

    void filesThatCannotBeDecodedGiveANullFrame()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        // The content "-" marks the row whose file is never created; empty content still creates a
        // file of zero bytes.
        if (content != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        VideoFirstFrame frames;
        const QImage frame = grab(frames, path);
        QVERIFY(frame.isNull());
        // A failure is kept too: the optional holds a value, and that value is a null image. An
        // empty optional would mean that no result is stored for the path.
        QVERIFY(frames.cached(path));
        QVERIFY(frames.cached(path)->isNull());
    }
};

QTEST_MAIN(tst_VideoFirstFrame)
#include "tst_VideoFirstFrame.moc"
