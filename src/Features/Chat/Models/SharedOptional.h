/*
 * Keeps the value in a reference-counted box, with a null pointer meaning absent. Copies share the
 * box, and non-const access gives a holder its own copy first if others share it. Dereferencing,
 * arrow and value() need a present value, so check has_value() before them.
 */
#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <utility>

// An optional value most holders lack, kept behind one shared pointer: absent,
// it costs that pointer alone, and copies share the value until one changes.
// It reads like std::optional.
template <typename T>
class SharedOptional
{
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T &value) : m_box(new Box{{}, value}) {}
    SharedOptional(T &&value) : m_box(new Box{{}, std::move(value)}) {}
    SharedOptional(const std::optional<T> &value)
    {
        // Without a value no box is made and the pointer stays null.
        if (value)
            m_box = new Box{{}, *value};
    }

    operator std::optional<T>() const { return has_value() ? std::optional<T>(m_box->value) : std::nullopt; }

    bool has_value() const { return bool(m_box); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return m_box->value; }
    // This overload detaches a shared box even if the caller just reads, so read through a const
    // reference to keep the sharing.
    T &operator*() { return m_box->value; }
    const T *operator->() const { return &m_box->value; }
    T *operator->() { return &m_box->value; }
    const T &value() const { return m_box->value; }
    template <typename U>
    T value_or(U &&fallback) const
    {
        return has_value() ? m_box->value : T(std::forward<U>(fallback));
    }
    void reset() { m_box.reset(); }

    friend bool operator==(const SharedOptional &left, const SharedOptional &right)
    {
        // Two absent values are equal; two holders of one box are equal without comparing T, which
        // spares a deep comparison between unchanged copies.
        return left.has_value() == right.has_value() && (!left || left.m_box == right.m_box || *left == *right);
    }
    friend bool operator==(const SharedOptional &left, const std::optional<T> &right)
    {
        return left.has_value() == right.has_value() && (!left || *left == *right);
    }
    friend bool operator==(const SharedOptional &left, const T &right) { return left && *left == right; }
    friend bool operator==(const SharedOptional &left, std::nullopt_t) { return !left; }

private:
    struct Box : QSharedData
    {
        T value;
    };
    QSharedDataPointer<Box> m_box;
};
