// Creating an image review batch of 200 images (read, hash, copy, manifest,
// batch.json) against copying the same files into a fresh folder.
#include "BenchFigure.h"

#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int imageCount = 200;
// A multiple of four, because the images are filled as 32-bit words: 262144 bytes make 65536
// words. With any other size the last one to three bytes would stay uninitialised.
constexpr qsizetype imageBytes = 256 * 1024;

QString makeImages(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("Shots"));
    QDir().mkpath(folder);
    QByteArray bytes(imageBytes, Qt::Uninitialized);
    // The buffer is refilled for each file, so the images differ in content as well as in name.
    // The bytes are random, not real PNG data. Taking i modulo 10 puts 20 images in each of ten
    // subfolders; image 37 becomes Person7/37.png.
    for (int i = 0; i < imageCount; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(QDir(folder).filePath(QStringLiteral("Person%1/%2.png").arg(i % 10).arg(i)));
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    return folder;
}

void copyAll(const QString &from, const QString &to)
{
    for (int i = 0; i < imageCount; ++i) {
        // Must build the same names as makeImages, or the copies find no source.
        const QString relative = QStringLiteral("Person%1/%2.png").arg(i % 10).arg(i);
        QDir().mkpath(QFileInfo(QDir(to).filePath(relative)).absolutePath());
        // QFile::copy does not overwrite an existing file, so the caller has to pass a new target
        // folder each time.
        QFile::copy(QDir(from).filePath(relative), QDir(to).filePath(relative));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString images = makeImages(dir);
    // Captured by reference below, so each copy pass gets its own folder: copy-1, copy-2 and so
    // on.
    int round = 0;

    const ImageReviewBatchStore store({dir.filePath(QStringLiteral("batches"))});
    const BenchFigure::Series batches = BenchFigure::interleavedMs(
        [&] {
            const auto batch = store.createBatch({QUrl::fromLocalFile(images)}, QDateTime::currentDateTimeUtc());
            // Both the outer result and the value inside it must be present; otherwise the program
            // aborts rather than time a batch that was not made.
            if (!batch || !*batch)
                qFatal("batch creation failed");
        },
        [&] { copyAll(images, dir.filePath(QStringLiteral("copy-%1").arg(++round))); });
    BenchFigure::print("image review batch of 200 images vs plain copy", batches, "< 3x");
    return 0;
}
