#pragma once
// CellMap, the table keyed by cell behind every per-cell table of the board: a dense array over
// the cells the table has seen, so the walk-distance flood that runs twice a turn touches memory
// in order instead of hashing every neighbour. It grows with the endless board (whose cells may
// be negative).
#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/oblong.h"
#include "core/pos.h"

namespace tc {

// A table keyed by cell with the interface of an unordered map (find, [], erase, count,
// iteration over pairs of cell and value). Cells inside its bounds live in one array in reading
// order, row by row, which is also the order iteration visits them; a cell so far away that the
// array would pass kMaxDenseCells goes to a small side table instead, so an absurd cell never
// allocates the rectangle up to it. References stay valid until the table next grows.
template <typename T>
class CellMap {
    using Far = std::unordered_map<Pos, T>;

  public:
    using key_type = Pos;
    using mapped_type = T;
    using value_type = std::pair<const Pos, T>;
    using size_type = std::size_t;

    // 4096 x 4096 cells, the largest level the loader accepts.
    static constexpr int64_t kMaxDenseCells = int64_t(1) << 24;
    // An array about to grow past this many cells and past kSpreadFactor cells per entry is
    // spread too thin: it is laid over the entries near the new cell instead (those within
    // kNearCells on both axes), and the others go to the side table.
    static constexpr int64_t kSpreadMinCells = int64_t(64) * 64;
    static constexpr int64_t kSpreadFactor = 16;
    static constexpr int32_t kNearCells = 48;

    template <bool Const>
    class Iter {
        using Owner = std::conditional_t<Const, const CellMap, CellMap>;
        using FarIt = std::conditional_t<Const, typename Far::const_iterator, typename Far::iterator>;

      public:
        using value_type = CellMap::value_type;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        Iter() = default;
        // A mutable iterator converts to a const one.
        // (A template, so it never stands in for the copy constructor.)
        template <bool C = Const>
        requires C Iter(const Iter<false>& o) : m_(o.m_), i_(o.i_), f_(o.f_) {}

        reference operator*() const { return i_ < m_->slots_.size() ? m_->slots_[i_] : *f_; }
        pointer operator->() const { return &**this; }
        Iter& operator++() {
            if (i_ < m_->slots_.size()) {
                i_ = m_->NextPresent(i_ + 1);
            } else {
                ++f_;
            }
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.Equal(b); }

      private:
        friend class CellMap;
        template <bool>
        friend class Iter;
        Iter(Owner* m, size_t i, FarIt f) : m_(m), i_(i), f_(f) {}
        bool Equal(const Iter& o) const {
            return i_ == o.i_ && (!m_ || i_ < m_->slots_.size() || f_ == o.f_);
        }

        Owner* m_ = nullptr;
        size_t i_ = 0;  // a dense slot, or slots_.size() once in the side table
        FarIt f_{};
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    CellMap() = default;

    size_type size() const { return count_ + far_.size(); }
    bool empty() const { return size() == 0; }

    iterator begin() { return iterator(this, NextPresent(0), far_.begin()); }
    iterator end() { return iterator(this, slots_.size(), far_.end()); }
    const_iterator begin() const { return const_iterator(this, NextPresent(0), far_.begin()); }
    const_iterator end() const { return const_iterator(this, slots_.size(), far_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The value at p, or null when p has no entry. The fast path of every rule.
    T* Get(Pos p) {
        const int64_t i = Index(p);
        if (i >= 0) return present_[size_t(i)] ? &slots_[size_t(i)].second : nullptr;
        if (far_.empty()) return nullptr;
        auto it = far_.find(p);
        return it == far_.end() ? nullptr : &it->second;
    }
    const T* Get(Pos p) const { return const_cast<CellMap*>(this)->Get(p); }
    // The value at p, or fallback when p has no entry.
    T GetOr(Pos p, T fallback) const {
        const T* v = Get(p);
        return v ? *v : fallback;
    }

    bool contains(Pos p) const { return Get(p) != nullptr; }
    size_type count(Pos p) const { return contains(p) ? 1 : 0; }

    iterator find(Pos p) {
        const int64_t i = Index(p);
        if (i >= 0) return present_[size_t(i)] ? iterator(this, size_t(i), far_.begin()) : end();
        auto it = far_.find(p);
        return it == far_.end() ? end() : iterator(this, slots_.size(), it);
    }
    const_iterator find(Pos p) const { return const_cast<CellMap*>(this)->find(p); }

    // The value at p, made (value-initialised) when p has none.
    T& operator[](Pos p) { return *Slot(p).first; }
    T& at(Pos p) {
        T* v = Get(p);
        if (!v) throw std::out_of_range("CellMap::at: no entry at " + p.ToString());
        return *v;
    }
    const T& at(Pos p) const { return const_cast<CellMap*>(this)->at(p); }

    std::pair<iterator, bool> insert_or_assign(Pos p, T value) {
        auto [slot, made] = Slot(p);
        *slot = std::move(value);
        return {find(p), made};
    }
    // Like emplace: nothing changes when p has an entry already.
    std::pair<iterator, bool> try_emplace(Pos p, T value = T{}) {
        auto [slot, made] = Slot(p);
        if (made) *slot = std::move(value);
        return {find(p), made};
    }
    std::pair<iterator, bool> emplace(Pos p, T value) { return try_emplace(p, std::move(value)); }
    std::pair<iterator, bool> insert(value_type kv) { return try_emplace(kv.first, std::move(kv.second)); }

    size_type erase(Pos p) {
        const int64_t i = Index(p);
        if (i >= 0) {
            if (!present_[size_t(i)]) return 0;
            present_[size_t(i)] = 0;
            slots_[size_t(i)].second = T{};
            --count_;
            return 1;
        }
        return far_.erase(p);
    }
    // Erases the entry and returns the one after it in iteration order.
    iterator erase(const_iterator pos) {
        if (pos.i_ < slots_.size()) {
            const size_t i = pos.i_;
            present_[i] = 0;
            slots_[i].second = T{};
            --count_;
            return iterator(this, NextPresent(i + 1), far_.begin());
        }
        return iterator(this, slots_.size(), far_.erase(pos.f_));
    }

    // Sets p only when it lies inside the array, never growing it; false when it does not.
    bool PutIfInside(Pos p, T value) {
        const int64_t i = Index(p);
        if (i < 0) return false;
        if (!present_[size_t(i)]) {
            present_[size_t(i)] = 1;
            ++count_;
        }
        slots_[size_t(i)].second = std::move(value);
        return true;
    }

    // Sets slot i of the array (reading order over DenseBounds); i must lie inside it.
    void PutDense(size_t i, T value) {
        if (!present_[i]) {
            present_[i] = 1;
            ++count_;
        }
        slots_[i].second = std::move(value);
    }

    // Drops every entry; the array keeps its bounds, so a table refilled every turn does not
    // allocate again.
    void clear() {
        if (count_ > 0) {
            std::fill(present_.begin(), present_.end(), uint8_t(0));
            // Values that own nothing may stay: an absent slot is never read.
            if constexpr (!std::is_trivially_destructible_v<T>)
                for (auto& kv : slots_) kv.second = T{};
        }
        count_ = 0;
        far_.clear();
    }

    // Drops every entry and puts the array over the rectangle (x, y, w, h): a table about to be
    // filled over a known board allocates once.
    void Reset(const Oblong& bounds) {
        if (bounds.x == x0_ && bounds.y == y0_ && std::max(bounds.width, 0) == w_ &&
            std::max(bounds.height, 0) == h_) {
            clear();
            return;
        }
        Rebuild(bounds, /*keep=*/false);
    }
    // Makes room for a rectangle of cells without changing any entry.
    void Reserve(const Oblong& bounds) {
        if (bounds.width <= 0 || bounds.height <= 0) return;
        const Oblong want = Union(DenseBounds(), bounds);
        if (want.x == x0_ && want.y == y0_ && want.width == w_ && want.height == h_) return;
        Grow(want);
    }

    // The rectangle the array covers (empty before the first entry).
    Oblong DenseBounds() const { return Oblong(x0_, y0_, w_, h_); }
    // Every entry lies inside the array (none went to the side table).
    bool AllDense() const { return far_.empty(); }
    // The value in slot i of the array (reading order over DenseBounds), or null when that cell
    // has no entry.
    const T* DenseAt(size_t i) const { return present_[i] ? &slots_[i].second : nullptr; }
    // The smallest rectangle holding every entry ((0, 0, 0, 0) when there is none).
    Oblong EntryBounds() const {
        int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
        auto take = [&](Pos p) {
            minX = std::min<int64_t>(minX, p.x);
            minY = std::min<int64_t>(minY, p.y);
            maxX = std::max<int64_t>(maxX, p.x);
            maxY = std::max<int64_t>(maxY, p.y);
        };
        for (size_t i = NextPresent(0); i < slots_.size(); i = NextPresent(i + 1)) take(slots_[i].first);
        for (const auto& kv : far_) take(kv.first);
        if (minX > maxX) return {};
        return Oblong(int32_t(minX), int32_t(minY), int32_t(std::min<int64_t>(maxX - minX + 1, INT32_MAX)),
                      int32_t(std::min<int64_t>(maxY - minY + 1, INT32_MAX)));
    }

  private:
    // The dense slot of p, or -1 when p lies outside the array.
    int64_t Index(Pos p) const {
        const uint32_t dx = uint32_t(p.x) - uint32_t(x0_);
        const uint32_t dy = uint32_t(p.y) - uint32_t(y0_);
        if (dx >= uint32_t(w_) || dy >= uint32_t(h_)) return -1;
        return int64_t(dy) * w_ + dx;
    }
    size_t NextPresent(size_t i) const {
        while (i < present_.size() && !present_[i]) ++i;
        return i;
    }

    // The value slot of p and whether it was made now.
    std::pair<T*, bool> Slot(Pos p) {
        int64_t i = Index(p);
        if (i < 0 && !far_.contains(p)) {
            GrowFor(p);
            i = Index(p);
        }
        if (i < 0) {
            auto [it, made] = far_.try_emplace(p);
            return {&it->second, made};
        }
        const bool made = !present_[size_t(i)];
        if (made) {
            present_[size_t(i)] = 1;
            slots_[size_t(i)].second = T{};
            ++count_;
        }
        return {&slots_[size_t(i)].second, made};
    }

    static int64_t Area(const Oblong& r) { return int64_t(r.width) * int64_t(r.height); }
    static Oblong Union(const Oblong& a, const Oblong& b) {
        if (a.width <= 0 || a.height <= 0) return b;
        if (b.width <= 0 || b.height <= 0) return a;
        const int64_t x0 = std::min<int64_t>(a.x, b.x), y0 = std::min<int64_t>(a.y, b.y);
        const int64_t x1 = std::max<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
        const int64_t y1 = std::max<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
        return Oblong(int32_t(x0), int32_t(y0), int32_t(std::min<int64_t>(x1 - x0, INT32_MAX)),
                      int32_t(std::min<int64_t>(y1 - y0, INT32_MAX)));
    }

    // Grows the array to take p with some room to spare on the side it grew, so a board filled
    // cell by cell reallocates a few times only. A table that has emptied out shrinks to its
    // entries first, so an endless board that drops its old rooms keeps a small array; one whose
    // entries lie far apart (the ghosts an endless run leaves behind) keeps its array over the
    // entries near p, so it never allocates the whole stretch of the run.
    void GrowFor(Pos p) {
        Oblong live = DenseBounds();
        if (count_ * 4 < size_t(std::max<int64_t>(Area(live), 0))) live = DenseEntryBounds();
        const Oblong cell(p.x, p.y, 1, 1);
        Oblong want = Union(live, cell);
        auto pad = [](int64_t len) { return std::max<int64_t>(8, len / 2); };
        int64_t x0 = want.x, y0 = want.y, x1 = int64_t(want.x) + want.width,
                y1 = int64_t(want.y) + want.height;
        if (live.width > 0 && p.x < live.x) x0 -= pad(want.width);
        if (live.width > 0 && p.x >= int64_t(live.x) + live.width) x1 += pad(want.width);
        if (live.height > 0 && p.y < live.y) y0 -= pad(want.height);
        if (live.height > 0 && p.y >= int64_t(live.y) + live.height) y1 += pad(want.height);
        x0 = std::max<int64_t>(x0, INT32_MIN);
        y0 = std::max<int64_t>(y0, INT32_MIN);
        x1 = std::min<int64_t>(x1, int64_t(INT32_MAX) + 1);
        y1 = std::min<int64_t>(y1, int64_t(INT32_MAX) + 1);
        Oblong padded(int32_t(x0), int32_t(y0), int32_t(std::min<int64_t>(x1 - x0, INT32_MAX)),
                      int32_t(std::min<int64_t>(y1 - y0, INT32_MAX)));
        if (Area(padded) > kSpreadMinCells && Area(padded) > kSpreadFactor * int64_t(size() + 1)) {
            const Oblong near = NearBounds(p);
            const int64_t m = 8;
            padded = Oblong(int32_t(std::max<int64_t>(int64_t(near.x) - m, INT32_MIN)),
                            int32_t(std::max<int64_t>(int64_t(near.y) - m, INT32_MIN)),
                            int32_t(std::min<int64_t>(int64_t(near.width) + 2 * m, INT32_MAX)),
                            int32_t(std::min<int64_t>(int64_t(near.height) + 2 * m, INT32_MAX)));
        }
        if (Area(padded) > kMaxDenseCells) padded = want;
        if (Area(padded) > kMaxDenseCells) return;  // p goes to the side table
        Rebuild(padded, /*keep=*/true);
    }

    // The smallest rectangle holding every entry of the array.
    Oblong DenseEntryBounds() const {
        Oblong r;
        for (size_t i = NextPresent(0); i < slots_.size(); i = NextPresent(i + 1))
            r = Union(r, Oblong(slots_[i].first.x, slots_[i].first.y, 1, 1));
        return r;
    }
    // The smallest rectangle holding p and the entries within kNearCells of it on both axes.
    Oblong NearBounds(Pos p) const {
        Oblong r(p.x, p.y, 1, 1);
        auto take = [&](Pos q) {
            if (std::abs(int64_t(q.x) - p.x) <= kNearCells && std::abs(int64_t(q.y) - p.y) <= kNearCells)
                r = Union(r, Oblong(q.x, q.y, 1, 1));
        };
        for (size_t i = NextPresent(0); i < slots_.size(); i = NextPresent(i + 1)) take(slots_[i].first);
        for (const auto& kv : far_) take(kv.first);
        return r;
    }
    void Grow(const Oblong& bounds) {
        if (Area(bounds) > kMaxDenseCells) return;
        Rebuild(bounds, /*keep=*/true);
    }

    void Rebuild(const Oblong& bounds, bool keep) {
        const int32_t w = std::max(bounds.width, 0), h = std::max(bounds.height, 0);
        std::vector<value_type> slots;
        slots.reserve(size_t(int64_t(w) * h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                slots.emplace_back(Pos(int32_t(int64_t(bounds.x) + x), int32_t(int64_t(bounds.y) + y)), T{});
        std::vector<uint8_t> present(slots.size(), 0);
        std::vector<value_type> oldSlots;
        std::vector<uint8_t> oldPresent;
        Far oldFar;
        if (keep) {
            oldSlots.swap(slots_);
            oldPresent.swap(present_);
            oldFar.swap(far_);
        }
        slots_ = std::move(slots);
        present_ = std::move(present);
        x0_ = bounds.x;
        y0_ = bounds.y;
        w_ = w;
        h_ = h;
        count_ = 0;
        far_.clear();
        for (size_t i = 0; i < oldSlots.size(); ++i)
            if (oldPresent[i]) Put(oldSlots[i].first, std::move(oldSlots[i].second));
        for (auto& kv : oldFar) Put(kv.first, std::move(kv.second));
    }
    void Put(Pos p, T&& v) {
        const int64_t i = Index(p);
        if (i < 0) {
            far_.insert_or_assign(p, std::move(v));
            return;
        }
        present_[size_t(i)] = 1;
        slots_[size_t(i)].second = std::move(v);
        ++count_;
    }

    int32_t x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
    std::vector<value_type> slots_;
    std::vector<uint8_t> present_;
    size_t count_ = 0;  // entries in the array
    Far far_;
};

}  // namespace tc
