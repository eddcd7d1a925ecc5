#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

// A stable sort that keeps the runs already in its input: a list in order, or
// strictly in reverse, costs one pass, and one that is so but for a few
// entries costs a few merges. An index of chats, kept in the order they were
// made, is mostly such runs against the order of the latest update.
namespace RunMergeSort {

template<typename Iterator, typename Less>
void sort(Iterator first, Iterator last, Less less)
{
    using Offset = typename std::iterator_traits<Iterator>::difference_type;
    // Past this many runs merging them costs more than sorting afresh.
    constexpr size_t mostRuns = 64;
    const Offset size = last - first;
    std::vector<Offset> bounds{0};
    for (Offset start = 0; start < size;) {
        Offset end = start + 1;
        if (end < size && less(first[end], first[start])) {
            // Reversing a strictly falling run keeps every tie where it was: it has none.
            while (end < size && less(first[end], first[end - 1]))
                ++end;
            std::reverse(first + start, first + end);
        } else {
            while (end < size && !less(first[end], first[end - 1]))
                ++end;
        }
        bounds.push_back(end);
        if (bounds.size() > mostRuns + 1) {
            std::stable_sort(first, last, less);
            return;
        }
        start = end;
    }
    while (bounds.size() > 2) {
        std::vector<Offset> merged{0};
        for (size_t run = 2; run < bounds.size(); run += 2) {
            std::inplace_merge(first + bounds[run - 2], first + bounds[run - 1], first + bounds[run], less);
            merged.push_back(bounds[run]);
        }
        if (bounds.size() % 2 == 0)
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
}

} // namespace RunMergeSort
