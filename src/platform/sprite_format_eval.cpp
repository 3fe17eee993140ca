// Resolving: palettes inherit their parents' colours, drawn grids are checked against their
// palette and cut into frames, and derived sprites are evaluated, each source before its users.
#include <algorithm>

#include "platform/sprite_format_internal.h"

namespace platform::px {

namespace {

// emplace leaves an existing key alone, so whatever is already in into wins over from.
void MergeData(Data& into, const Data& from) {
    for (const auto& [k, v] : from) into.emplace(k, v);
}

// Works from each frame's own size: Center puts the pivot of a 16x10 frame at (8, 5). Keep leaves
// what the frame came with, either MakeFrame's bottom-centre or the pivot of its source.
void ApplyPivot(const Options& o, Frame& f) {
    switch (o.pivot) {
        case Options::Pivot::Keep:
            break;
        case Options::Pivot::Bottom:
            f.pivotX = f.w / 2.0f, f.pivotY = 0;
            break;
        case Options::Pivot::Center:
            f.pivotX = f.w / 2.0f, f.pivotY = f.h / 2.0f;
            break;
        case Options::Pivot::At:
            f.pivotX = o.pivotX, f.pivotY = o.pivotY;
            break;
    }
}

}  // namespace

// Copies the parent's finished table first and then lays the palette's own entries over it, so a
// child's colour replaces an inherited one and a later entry replaces an earlier one for the same
// character.
void Book::Flatten(int i) {
    PaletteDef& p = palettes[i];
    if (p.state == 2) return;
    // Marked before the recursion so that a chain leading back here is seen as a loop rather than
    // followed forever.
    p.state = 1;
    if (!p.parent.empty()) {
        auto it = paletteIndex.find(p.parent);
        if (it == paletteIndex.end()) {
            Error(p.file, p.line, "palette " + p.name + ": unknown parent palette " + Quote(p.parent));
        } else if (palettes[it->second].state == 1) {
            // The loop is cut here and the palette goes on with its own entries alone. If a
            // inherits b and b inherits a, flattening a reports the error once, at b, and a still
            // inherits b's colours.
            Error(p.file, p.line, "palette " + p.name + ": inherits itself through " + Quote(p.parent));
        } else {
            Flatten(it->second);
            palettes[i].colour = palettes[it->second].colour;
            palettes[i].has = palettes[it->second].has;
        }
    }
    PaletteDef& q = palettes[i];
    for (const auto& [c, col] : q.entries) {
        q.colour[static_cast<unsigned char>(c)] = col;
        q.has.set(static_cast<unsigned char>(c));
    }
    q.state = 2;
}

void Book::Resolve() {
    if (resolved) return;
    resolved = true;
    // Palettes come first because the grid and swap checks ask Has, which reads the flattened
    // tables.
    for (size_t i = 0; i < palettes.size(); ++i) Flatten(static_cast<int>(i));
    for (size_t i = 0; i < entries.size(); ++i) ResolveEntry(static_cast<int>(i));
}

// Resolves an entry at most once and remembers the outcome, so a source shared by several sprites
// is evaluated, and its errors reported, a single time. It recurses through EvalLet and Eval.
// References into entries are held meanwhile, so the vector must not grow during resolving.
bool Book::ResolveEntry(int i) {
    Entry& e = entries[i];
    if (e.state == Entry::State::Done) return true;
    if (e.state == Entry::State::Failed) return false;
    // Eval recognises a cycle by this state and names its members from stack, so both are set
    // before evaluation starts.
    e.state = Entry::State::Resolving;
    stack.push_back(i);
    bool ok = e.isLet ? EvalLet(e) : BuildGrid(e);
    stack.pop_back();
    Entry& again = entries[i];
    again.state = ok ? Entry::State::Done : Entry::State::Failed;
    if (ok)
        again.art.name = again.name;
    else
        again.art.frames.clear();
    return ok;
}

int Book::PaletteFor(const std::string& name, const std::string& file, int line, const std::string& who) {
    if (name.empty()) {
        Error(file, line, who + " has no palette: add palette=NAME or a 'use NAME' line above it");
        return -1;
    }
    auto it = paletteIndex.find(name);
    if (it == paletteIndex.end()) {
        Error(file, line, who + ": unknown palette " + Quote(name));
        return -1;
    }
    return it->second;
}

// Checks all characters before cutting any frame, so one pass reports every unknown character of
// the sprite. The cutting relies on positive w and h, a row count that is a multiple of h, and
// rows within a band as long as its first.
bool Book::BuildGrid(Entry& e) {
    if (e.bad) return false;
    // The sprite's own palette= takes precedence over the file's 'use' line.
    int pal = PaletteFor(e.opts.palette.empty() ? e.usePalette : e.opts.palette, e.file, e.line, e.name);
    if (pal < 0) return false;
    // Each unknown character is reported once per sprite, where it first appears.
    std::bitset<256> reported;
    bool ok = true;
    for (const auto& [line, row] : e.rows) {
        for (size_t x = 0; x < row.size(); ++x) {
            char c = row[x];
            if (Has(static_cast<uint16_t>(pal), c) && (c == '.' || IsPaletteChar(c))) continue;
            ok = false;
            if (reported.test(static_cast<unsigned char>(c))) continue;
            reported.set(static_cast<unsigned char>(c));
            Error(e.file, line,
                  e.name + ": " + Quote(c) + " is not in palette " + palettes[pal].name + " (column " +
                      std::to_string(x + 1) + ")");
        }
    }
    if (!ok) return false;
    e.art.frames.clear();
    // A band is h rows of the sheet, and its frames are numbered left to right before the next
    // band starts. With 16x16 frames, a band 48 wide followed by one 32 wide gives frames 0 to 2
    // and then 3 and 4.
    for (size_t band = 0; band < e.rows.size(); band += e.h) {
        int count = static_cast<int>(e.rows[band].second.size()) / e.w;
        for (int f = 0; f < count; ++f) {
            Frame fr = MakeFrame(e.w, e.h, static_cast<uint16_t>(pal));
            for (int y = 0; y < e.h; ++y) {
                const std::string& row = e.rows[band + y].second;
                for (int x = 0; x < e.w; ++x) fr.at(x, y).c = row[f * e.w + x];
            }
            ApplyPivot(e.opts, fr);
            e.art.frames.push_back(std::move(fr));
        }
    }
    e.art.data = e.opts.data;
    return true;
}

// Evaluates the expression, then applies the entry's own options in turn: palette, pivot, data.
// The result is moved into the entry only once everything has succeeded.
bool Book::EvalLet(Entry& e) {
    // Generators may draw with the 'use' palette, but only an explicit palette= recolours the
    // finished result below.
    Ctx ctx{&e, e.opts.palette.empty() ? e.usePalette : e.opts.palette};
    Value v;
    if (!Eval(e.expr, ctx, v)) return false;
    if (v.frames.empty()) {
        Error(ctx, "has no frames");
        return false;
    }
    // palette= on a derived sprite shows the result in that palette (and is the palette its
    // generators draw with).
    if (!e.opts.palette.empty()) {
        int pal = PaletteFor(e.opts.palette, e.file, e.line, e.name);
        if (pal < 0 || !Swap(v.frames, static_cast<uint16_t>(pal), ctx)) return false;
    }
    for (Frame& f : v.frames) ApplyPivot(e.opts, f);
    e.art.frames = std::move(v.frames);
    e.art.data = e.opts.data;
    // Merged after the entry's own options, so a key set on the let line overrides the same key
    // from its sources.
    MergeData(e.art.data, v.data);
    return true;
}

// Evaluates one node depth first: a reference copies a resolved sprite, Cat joins its parts, and
// Op applies an operation to its evaluated arguments. The frame limit and the frame selection then
// apply to the node's result, whatever its kind. On false an error has already been reported, so
// callers just pass the failure up.
bool Book::Eval(const Expr& x, const Ctx& ctx, Value& out) {
    out = Value{};
    switch (x.kind) {
        case Expr::Kind::Ref: {
            auto it = entryIndex.find(x.word);
            if (it == entryIndex.end()) {
                Error(ctx, "unknown sprite " + Quote(x.word));
                return false;
            }
            int idx = it->second;
            // This must be tested before ResolveEntry, which would start the same entry again
            // without end. If a uses b and b uses a, the message at b reads "cycle: a -> b -> a".
            if (entries[idx].state == Entry::State::Resolving) {
                std::string chain;
                auto from = std::find(stack.begin(), stack.end(), idx);
                for (auto s = from; s != stack.end(); ++s) chain += entries[*s].name + " -> ";
                Error(ctx, "cycle: " + chain + x.word);
                return false;
            }
            // A broken source was reported where it broke; its users just go missing too.
            if (!ResolveEntry(idx)) return false;
            // Copied, not moved, because other sprites and Find still need the source's art.
            out.frames = entries[idx].art.frames;
            out.data = entries[idx].art.data;
            break;
        }
        case Expr::Kind::Cat: {
            for (const Expr& part : x.sprites) {
                Value v;
                if (!Eval(part, ctx, v)) return false;
                for (Frame& f : v.frames) out.frames.push_back(std::move(f));
                // Where parts share a data key, the earliest part's value stays.
                MergeData(out.data, v.data);
            }
            break;
        }
        case Expr::Kind::Op: {
            std::vector<Value> in(x.sprites.size());
            for (size_t i = 0; i < x.sprites.size(); ++i)
                if (!Eval(x.sprites[i], ctx, in[i])) return false;
            // A derived sprite keeps the data of its first source.
            if (!in.empty()) out.data = in[0].data;
            if (!x.op->apply(*this, x, in, ctx, out)) return false;
            break;
        }
    }
    // Counted before the selection, so picking a few frames does not rescue a result that is over
    // the limit.
    if (out.frames.size() > kMaxFrames) {
        Error(ctx, "more than " + std::to_string(kMaxFrames) + " frames");
        return false;
    }
    if (x.hasSelect) {
        std::vector<Frame> picked;
        for (int k : x.select) {
            // Frames count from 0: a result with 3 frames accepts 0 to 2, and 3 is an error.
            if (k >= static_cast<int>(out.frames.size())) {
                std::string what = x.kind == Expr::Kind::Ref ? Quote(x.word) : std::string("the expression");
                Error(ctx, what + " has " + std::to_string(out.frames.size()) + " frame" +
                               (out.frames.size() == 1 ? "" : "s") + "; frame " + std::to_string(k) +
                               " is past the end");
                return false;
            }
            // Copied because the same frame may be picked more than once, and in any order.
            picked.push_back(out.frames[k]);
        }
        out.frames = std::move(picked);
    }
    return true;
}

// Like the other argument readers, this expects argument i to exist, so an operation must check
// x.args.size() before asking for an optional one.
bool Book::IntArg(const Expr& x, size_t i, const Ctx& ctx, int& v) {
    if (ParseInt(x.args[i], v)) return true;
    Error(ctx, x.word + ": " + Quote(x.args[i]) + " is not a whole number");
    return false;
}
bool Book::CharArg(const Expr& x, size_t i, const Ctx& ctx, char& c) {
    const std::string& a = x.args[i];
    // '.' is refused here as a reserved character, so an operation that takes transparency has to
    // handle it before calling this.
    if (a.size() == 1 && IsPaletteChar(a[0])) {
        c = a[0];
        return true;
    }
    Error(ctx, x.word + ": " + Quote(a) + " is not one palette character");
    return false;
}
bool Book::CharsArg(const Expr& x, size_t i, size_t maxCount, const Ctx& ctx, std::string& s) {
    // s receives the text even when it is rejected; repeated characters are accepted.
    s = x.args[i];
    bool ok = !s.empty() && s.size() <= maxCount && std::all_of(s.begin(), s.end(), IsPaletteChar);
    if (!ok)
        Error(ctx, x.word + ": " + Quote(s) + " should be 1 to " + std::to_string(maxCount) +
                       " palette characters");
    return ok;
}
bool Book::SizeArg(const Expr& x, size_t i, const Ctx& ctx, int& w, int& h) {
    if (ParseSize(x.args[i], w, h)) return true;
    Error(ctx, x.word + ": " + Quote(x.args[i]) + " is not a size like 16x16");
    return false;
}

// Gathers the missing characters in a set first, so each is listed once and in character order
// however many pixels use it. The message names a single palette, which suits frames that share
// one, as they do after Swap.
bool Book::CheckChars(const std::vector<Frame>& frames, const Ctx& ctx, const std::string& what) {
    std::bitset<256> missing;
    int pal = -1;
    for (const Frame& f : frames)
        for (const Cell& c : f.cells)
            if (!Has(c.pal, c.c)) {
                missing.set(static_cast<unsigned char>(c.c));
                pal = c.pal;
            }
    if (missing.none()) return true;
    std::string list;
    for (int c = 0; c < 256; ++c)
        if (missing.test(c)) list += (list.empty() ? "" : ", ") + Quote(static_cast<char>(c));
    Error(ctx, what + ": palette " + palettes[pal].name + " has no colour for " + list);
    return false;
}

// The frames are already changed when the check fails, so a caller that gets false should drop
// them. Frame::pal changes along with the cells, so pixels that later appear out of '.' use the
// new palette too.
bool Book::Swap(std::vector<Frame>& frames, uint16_t pal, const Ctx& ctx) {
    for (Frame& f : frames) {
        f.pal = pal;
        for (Cell& c : f.cells) c.pal = pal;
    }
    return CheckChars(frames, ctx, "palette swap");
}

// Uses the palette chosen in EvalLet and adds the operation's name to the sprite's, so the error
// shows which generator lacked one.
int Book::GenPalette(const Ctx& ctx, const std::string& op) {
    return PaletteFor(ctx.genPalette, ctx.entry->file, ctx.entry->line, ctx.entry->name + " (" + op + ")");
}

}  // namespace platform::px
