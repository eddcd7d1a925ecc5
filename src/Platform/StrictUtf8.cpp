#include "Platform/StrictUtf8.h"

#include <QStringDecoder>

std::optional<QString> strictUtf8(const QByteArray &bytes, InitialByteOrderMark mark)
{
    // Stateless: a stateful decoder would keep a cut-off tail for more bytes
    // that never come, and report no error.
    QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
    if (mark == InitialByteOrderMark::Keep)
        flags |= QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
