#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What a byte order mark at the very start of the bytes becomes.
enum class InitialByteOrderMark { Skip, Keep };

// The bytes as UTF-8 text, or nothing when any byte sequence is not valid
// UTF-8, a sequence cut off at the end included.
std::optional<QString> strictUtf8(const QByteArray &bytes, InitialByteOrderMark mark = InitialByteOrderMark::Skip);
