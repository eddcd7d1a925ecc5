#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QTest>

#include <concepts>
#include <expected>

// The error of a failed std::expected as text for a test message, and nothing
// when it holds a value: QVERIFY2 builds its message even when the check
// passes, and error() of a value is undefined.
template <typename T, typename E>
QByteArray expectedFailureText(const std::expected<T, E> &result)
{
    if (result.has_value())
        return {};
    const E &error = result.error();
    if constexpr (std::convertible_to<const E &, QString>) {
        return QString(error).toUtf8();
    } else if constexpr (requires { { error.localizedDescription() } -> std::convertible_to<QString>; }) {
        return QString(error.localizedDescription()).toUtf8();
    } else {
        QString text;
        QDebug(&text).noquote() << error;
        return text.toUtf8();
    }
}

// Checks that a named std::expected holds a value; its error is the message when not.
#define VERIFY_HAS_VALUE(result) QVERIFY2((result).has_value(), expectedFailureText(result).constData())
