#pragma once
// The plan of a generated room while it is laid out: each cell's entry, in the order the cells
// joined the plan (the interior row by row from the top, then any cell set later). An entry is
// the empty text (plain floor), "X" (floor kept open), a wall or entity name, or none (a pit).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/pos.h"

namespace tc {

class RoomPlan {
  public:
    using Entry = std::optional<std::string>;

    // Sets p's entry; a cell not in the plan yet joins it at the end.
    void Set(Pos p, Entry e) {
        auto it = index_.find(p);
        if (it == index_.end()) {
            index_.emplace(p, cells_.size());
            cells_.emplace_back(p, std::move(e));
        } else {
            cells_[it->second].second = std::move(e);
        }
    }
    bool Has(Pos p) const { return index_.count(p) != 0; }
    // p's entry, or null when p is not in the plan.
    const Entry* Find(Pos p) const {
        auto it = index_.find(p);
        return it == index_.end() ? nullptr : &cells_[it->second].second;
    }
    // p is in the plan with exactly the text s.
    bool Is(Pos p, std::string_view s) const {
        const Entry* e = Find(p);
        return e && *e && **e == s;
    }
    // Cells and entries in plan order.
    const std::vector<std::pair<Pos, Entry>>& Cells() const { return cells_; }
    size_t size() const { return cells_.size(); }

  private:
    std::vector<std::pair<Pos, Entry>> cells_;
    std::unordered_map<Pos, size_t> index_;
};

}  // namespace tc
