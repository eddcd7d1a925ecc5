/*
 * Wraps an implicitly shared box around a QList and keeps one rule: the pointer is null exactly
 * when the list is empty. Constructors and append create a box just when there is an item to hold,
 * and clear drops it. Reads go through list(), which supplies a static empty list when there is no
 * box.
 */
#pragma once

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>

#include <initializer_list>

// A list most holders leave empty, kept behind one shared pointer: empty, it
// costs that pointer alone (a QList costs three words). It reads like the
// QList it converts to.
template <typename T>
class SharedList
{
public:
    using value_type = T;
    using const_iterator = typename QList<T>::const_iterator;

    SharedList() = default;
    SharedList(const QList<T> &list) { assign(list); }
    SharedList(std::initializer_list<T> items) { assign(QList<T>(items)); }

    operator const QList<T> &() const { return list(); }
    const QList<T> &list() const { return m_box ? m_box->list : none(); }

    // Testing the pointer is enough because a box never holds an empty list; a new method that
    // removes items must drop the box with the last one.
    bool isEmpty() const { return !m_box; }
    bool empty() const { return isEmpty(); }
    qsizetype size() const { return list().size(); }
    qsizetype count() const { return size(); }
    const T &at(qsizetype i) const { return list().at(i); }
    const T &operator[](qsizetype i) const { return list()[i]; }
    const T &first() const { return list().first(); }
    const T &last() const { return list().last(); }
    const T &constFirst() const { return first(); }
    const T &constLast() const { return last(); }
    const_iterator begin() const { return list().cbegin(); }
    const_iterator end() const { return list().cend(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    void append(const T &item)
    {
        if (!m_box)
            m_box = new Box;
        // Non-const access through the pointer detaches first, so other holders of the same box
        // keep their old items.
        m_box->list.append(item);
    }
    void clear() { m_box.reset(); }

    friend bool operator==(const SharedList &left, const SharedList &right) { return left.list() == right.list(); }
    friend bool operator==(const SharedList &left, const QList<T> &right) { return left.list() == right; }

private:
    struct Box : QSharedData
    {
        QList<T> list;
    };

    void assign(const QList<T> &list)
    {
        // An empty list allocates nothing and leaves the pointer null.
        if (!list.isEmpty())
            m_box = new Box{{}, list};
    }
    static const QList<T> &none()
    {
        // Being static, it outlives the call, so list() can return a reference to it.
        static const QList<T> none;
        return none;
    }

    QSharedDataPointer<Box> m_box;
};
