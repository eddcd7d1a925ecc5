#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// An optional value kept in the value's own null state, so it costs no more
// than the value (std::optional<QString> adds a flag and padding to each of a
// chat's many messages). It reads like std::optional. A present value that is
// null (an empty QString read from a file) is kept as a non-null empty one, so
// "present but empty" and "absent" stay apart; a null QDateTime is absent.
template <typename T>
class NullableValue
{
public:
    NullableValue() = default;
    NullableValue(std::nullopt_t) {}
    NullableValue(const T &value) : m_value(present(value)) {}
    NullableValue(T &&value) : m_value(present(std::move(value))) {}
    NullableValue(const std::optional<T> &value) : m_value(value ? present(*value) : T()) {}
    NullableValue(std::optional<T> &&value) : m_value(value ? present(std::move(*value)) : T()) {}

    operator std::optional<T>() const { return has_value() ? std::optional<T>(m_value) : std::nullopt; }

    bool has_value() const { return !m_value.isNull(); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return m_value; }
    T &operator*() { return m_value; }
    const T *operator->() const { return &m_value; }
    T *operator->() { return &m_value; }
    const T &value() const { return m_value; }
    template <typename U>
    T value_or(U &&fallback) const
    {
        return has_value() ? m_value : T(std::forward<U>(fallback));
    }
    void reset() { m_value = T(); }

    friend bool operator==(const NullableValue &, const NullableValue &) = default;
    friend bool operator==(const NullableValue &left, const std::optional<T> &right)
    {
        return left == NullableValue(right);
    }
    friend bool operator==(const NullableValue &left, const T &right) { return left.has_value() && left.m_value == right; }
    friend bool operator==(const NullableValue &left, std::nullopt_t) { return !left.has_value(); }

private:
    static T present(T value)
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (value.isNull())
                return QStringLiteral("");
        }
        return value;
    }

    T m_value;
};

using NullableText = NullableValue<QString>;
using NullableDate = NullableValue<QDateTime>;
