#pragma once

#include <QThreadPool>

#include <type_traits>
#include <utility>

// Frees `value` on a pool thread. A collaboration's progress holds hundreds of
// thousands of file names; freeing them on the main thread stalls a frame.
// What the value shares with containers still in use stays alive with them.
template<typename T>
void releaseOnWorker(T &&value)
{
    static_assert(!std::is_lvalue_reference_v<T>, "hand the value over with std::move");
    QThreadPool::globalInstance()->start([dropped = std::move(value)]() mutable { T gone = std::move(dropped); });
}
