#pragma once
// Cuts a run out of a list: used to drop the tail of a snake's body or a row of sprites.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace tc {

// Returns the elements of source from index start on, at most size of them, in order, and
// removes them from source. A start outside the list or a size of 0 or less cuts nothing.
template <typename T>
std::vector<T> Splice(std::vector<T>& source, int start, int size) {
    if (start < 0 || size <= 0 || static_cast<std::size_t>(start) >= source.size()) return {};
    std::size_t count =
        std::min(static_cast<std::size_t>(size), source.size() - static_cast<std::size_t>(start));
    auto first = source.begin() + start;
    auto last = first + static_cast<std::ptrdiff_t>(count);
    std::vector<T> cut(std::make_move_iterator(first), std::make_move_iterator(last));
    source.erase(first, last);
    return cut;
}

}  // namespace tc
