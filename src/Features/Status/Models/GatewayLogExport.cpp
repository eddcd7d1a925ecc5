#include "Features/Status/Models/GatewayLogExport.h"

#include "Platform/AtomicFileWriter.h"

namespace {
// A file the user picked: kept where a link points and with the mode it had.
constexpr AtomicFileWriter::Options userFileOptions{AtomicFileWriter::Links::Follow, AtomicFileWriter::Folder::MustExist,
                                                   AtomicFileWriter::FileMode::KeepExisting};
} // namespace

QString GatewayLogExport::suggestedFileName(const QDateTime &now)
{
    const qint64 milliseconds = now.toMSecsSinceEpoch();
    // A double's text keeps a ".0" for whole seconds.
    const QString seconds = milliseconds % 1000 == 0 ? QStringLiteral("%1.0").arg(milliseconds / 1000)
                                                     : QString::number(double(milliseconds) / 1000.0, 'f', 3);
    QString trimmed = seconds;
    while (trimmed.endsWith(u'0') && milliseconds % 1000 != 0)
        trimmed.chop(1);
    return QStringLiteral("orvane-gateway-logs-%1.txt").arg(trimmed);
}

bool GatewayLogExport::write(const QStringList &lines, const QString &path)
{
    return AtomicFileWriter::writeBytes(path, lines.join(u'\n').toUtf8(), userFileOptions).has_value();
}
