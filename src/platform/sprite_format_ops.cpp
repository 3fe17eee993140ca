// The operations of derived sprites. Each is one function and one row of kOps: its name, how
// many sprites and other arguments it takes, and the function. The reader parses a call from the
// row; the evaluator calls the function with the sprites already evaluated.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/sprite_format_internal.h"

namespace platform::px {

namespace {

// Ordered dither thresholds: a fade removes the pixels whose threshold is below amount * 16.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

bool Dropped(int x, int y, float amount) {
    int keep = static_cast<int>(std::lround(std::clamp(amount, 0.0f, 1.0f) * 16.0f));
    return kBayer[y & 3][x & 3] < keep;
}

Frame Fade(const Frame& f, float amount) {
    Frame o = f;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (Dropped(x, y, amount)) o.at(x, y).c = '.';
    return o;
}

// Adds fn(frame) to out for every frame of the first sprite.
template <class Fn>
bool PerFrame(const std::vector<Value>& in, Value& out, Fn&& fn) {
    for (const Frame& f : in[0].frames) out.frames.push_back(fn(f));
    return true;
}

bool OpFlipX(Book&, const Expr&, std::vector<Value>& in, const Ctx&, Value& out) {
    return PerFrame(in, out, [](const Frame& f) {
        Frame o = f;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) o.at(x, y) = f.at(f.w - 1 - x, y);
        o.pivotX = f.w - f.pivotX;
        return o;
    });
}

bool OpFlipY(Book&, const Expr&, std::vector<Value>& in, const Ctx&, Value& out) {
    return PerFrame(in, out, [](const Frame& f) {
        Frame o = f;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) o.at(x, y) = f.at(x, f.h - 1 - y);
        return o;
    });
}

// Turns clockwise by Turns quarter turns.
template <int Turns>
bool OpRotate(Book&, const Expr&, std::vector<Value>& in, const Ctx&, Value& out) {
    return PerFrame(in, out, [](const Frame& f) {
        bool swapSides = Turns != 2;
        Frame o = MakeFrame(swapSides ? f.h : f.w, swapSides ? f.w : f.h, f.pal);
        for (int y = 0; y < o.h; ++y)
            for (int x = 0; x < o.w; ++x) {
                // Clockwise quarter turns: the source pixel that lands on (x, y).
                int sx = Turns == 1 ? y : Turns == 2 ? f.w - 1 - x : f.w - 1 - y;
                int sy = Turns == 1 ? f.h - 1 - x : Turns == 2 ? f.h - 1 - y : x;
                o.at(x, y) = f.at(sx, sy);
            }
        // Same frame size: the sprite stays put; a new size starts from the default pivot.
        if (o.w == f.w && o.h == f.h) {
            o.pivotX = f.pivotX;
            o.pivotY = f.pivotY;
        }
        return o;
    });
}

bool OpReverse(Book&, const Expr&, std::vector<Value>& in, const Ctx&, Value& out) {
    out.frames.assign(in[0].frames.rbegin(), in[0].frames.rend());
    return true;
}

bool OpSwap(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    int pal = book.PaletteFor(x.args[0], ctx.entry->file, ctx.entry->line, ctx.entry->name);
    if (pal < 0) return false;
    out.frames = std::move(in[0].frames);
    return book.Swap(out.frames, static_cast<uint16_t>(pal), ctx);
}

bool OpRemap(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    const std::string &from = x.args[0], &to = x.args[1];
    auto ok = [](char c) { return c == '.' || IsPaletteChar(c); };
    if (from.size() != to.size() || !std::all_of(from.begin(), from.end(), ok) ||
        !std::all_of(to.begin(), to.end(), ok)) {
        book.Error(ctx, "remap: write 'remap SPRITE FROM TO' with FROM and TO of equal length");
        return false;
    }
    std::array<char, 128> map{};
    for (int c = 0; c < 128; ++c) map[c] = static_cast<char>(c);
    for (size_t i = 0; i < from.size(); ++i) map[static_cast<unsigned char>(from[i])] = to[i];
    PerFrame(in, out, [&](const Frame& f) {
        Frame o = f;
        for (Cell& c : o.cells) {
            char n = map[static_cast<unsigned char>(c.c) & 127];
            if (c.c == '.' && n != '.') c.pal = o.pal;
            c.c = n;
        }
        return o;
    });
    return book.CheckChars(out.frames, ctx, "remap");
}

bool OpShift(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    int dx = 0, dy = 0;
    if (!book.IntArg(x, 0, ctx, dx) || !book.IntArg(x, 1, ctx, dy)) return false;
    bool wrap = x.args.size() == 3;
    if (wrap && x.args[2] != "wrap") {
        book.Error(ctx, "shift: the third argument can only be 'wrap'");
        return false;
    }
    return PerFrame(in, out, [&](const Frame& f) {
        Frame o = f;
        for (int y = 0; y < f.h; ++y)
            for (int xx = 0; xx < f.w; ++xx) {
                int sx = xx - dx, sy = y - dy;
                if (wrap) {
                    sx = ((sx % f.w) + f.w) % f.w;
                    sy = ((sy % f.h) + f.h) % f.h;
                }
                o.at(xx, y) = (sx >= 0 && sy >= 0 && sx < f.w && sy < f.h) ? f.at(sx, sy) : Cell{'.', f.pal};
            }
        return o;
    });
}

bool OpOverlay(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    int dx = 0, dy = 0;
    if (x.args.size() == 1) {
        book.Error(ctx, "overlay: give both dx and dy, or neither");
        return false;
    }
    if (x.args.size() == 2 && (!book.IntArg(x, 0, ctx, dx) || !book.IntArg(x, 1, ctx, dy))) return false;
    const auto &base = in[0].frames, &top = in[1].frames;
    if (base.size() != top.size() && base.size() != 1 && top.size() != 1) {
        book.Error(ctx, "overlay: " + std::to_string(base.size()) + " frames over " +
                            std::to_string(top.size()) +
                            "; the counts must match or one side must have a single frame");
        return false;
    }
    size_t n = std::max(base.size(), top.size());
    for (size_t i = 0; i < n; ++i) {
        const Frame& b = base[base.size() == 1 ? 0 : i];
        const Frame& t = top[top.size() == 1 ? 0 : i];
        // Pivots line up, then the offset moves the top right and down.
        int ox = static_cast<int>(std::lround(b.pivotX - t.pivotX)) + dx;
        int oy = static_cast<int>(std::lround(b.h - t.h - b.pivotY + t.pivotY)) + dy;
        Frame o = b;
        for (int y = 0; y < t.h; ++y)
            for (int xx = 0; xx < t.w; ++xx) {
                const Cell& c = t.at(xx, y);
                int tx = xx + ox, ty = y + oy;
                if (c.c != '.' && tx >= 0 && ty >= 0 && tx < o.w && ty < o.h) o.at(tx, ty) = c;
            }
        out.frames.push_back(std::move(o));
    }
    return true;
}

bool OpCrop(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    int cx, cy, cw, ch;
    if (!book.IntArg(x, 0, ctx, cx) || !book.IntArg(x, 1, ctx, cy) || !book.IntArg(x, 2, ctx, cw) ||
        !book.IntArg(x, 3, ctx, ch))
        return false;
    if (cw <= 0 || ch <= 0 || cw > kMaxSide || ch > kMaxSide) {
        book.Error(ctx, "crop: width and height must be 1 to " + std::to_string(kMaxSide));
        return false;
    }
    // The art stays where it stood: the pivot moves with the cut.
    return PerFrame(in, out, [&](const Frame& f) {
        Frame o = MakeFrame(cw, ch, f.pal);
        for (int y = 0; y < ch; ++y)
            for (int xx = 0; xx < cw; ++xx) {
                int sx = xx + cx, sy = y + cy;
                if (sx >= 0 && sy >= 0 && sx < f.w && sy < f.h) o.at(xx, y) = f.at(sx, sy);
            }
        o.pivotX = f.pivotX - cx;
        o.pivotY = f.pivotY - (f.h - (cy + ch));
        return o;
    });
}

bool OpPad(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    int l, t, r, b;
    if (x.args.size() == 1) {
        if (!book.IntArg(x, 0, ctx, l)) return false;
        t = r = b = l;
    } else if (x.args.size() == 4) {
        if (!book.IntArg(x, 0, ctx, l) || !book.IntArg(x, 1, ctx, t) || !book.IntArg(x, 2, ctx, r) ||
            !book.IntArg(x, 3, ctx, b))
            return false;
    } else {
        book.Error(ctx, "pad: give one margin for every side, or left top right bottom");
        return false;
    }
    if (l < 0 || t < 0 || r < 0 || b < 0) {
        book.Error(ctx, "pad: margins cannot be negative (use crop to cut)");
        return false;
    }
    for (const Frame& f : in[0].frames) {
        if (f.w + l + r > kMaxSide || f.h + t + b > kMaxSide) {
            book.Error(ctx, "pad: a frame would be over " + std::to_string(kMaxSide) + " wide or high");
            return false;
        }
    }
    return PerFrame(in, out, [&](const Frame& f) {
        Frame o = MakeFrame(f.w + l + r, f.h + t + b, f.pal);
        for (int y = 0; y < f.h; ++y)
            for (int xx = 0; xx < f.w; ++xx) o.at(xx + l, y + t) = f.at(xx, y);
        o.pivotX = f.pivotX + l;
        o.pivotY = f.pivotY + b;
        return o;
    });
}

bool OpOutline(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    char oc;
    if (!book.CharArg(x, 0, ctx, oc)) return false;
    bool corners = x.args.size() == 2;
    if (corners && x.args[1] != "corners") {
        book.Error(ctx, "outline: the second argument can only be 'corners'");
        return false;
    }
    // The first piece of art next to an empty pixel, or null.
    auto neighbour = [corners](const Frame& f, int x0, int y0) -> const Cell* {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0)) continue;
                int nx = x0 + dx, ny = y0 + dy;
                if (nx >= 0 && ny >= 0 && nx < f.w && ny < f.h && f.at(nx, ny).c != '.') return &f.at(nx, ny);
            }
        return nullptr;
    };
    PerFrame(in, out, [&](const Frame& f) {
        Frame o = f;
        for (int y = 0; y < f.h; ++y)
            for (int xx = 0; xx < f.w; ++xx) {
                if (f.at(xx, y).c != '.') continue;
                // The outline is read through the palette of the art it borders.
                if (const Cell* n = neighbour(f, xx, y)) o.at(xx, y) = Cell{oc, n->pal};
            }
        return o;
    });
    return book.CheckChars(out.frames, ctx, "outline");
}

bool OpSilhouette(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    char sc = 'W';
    if (x.args.size() == 1 && !book.CharArg(x, 0, ctx, sc)) return false;
    bool core = x.args.empty();
    PerFrame(in, out, [&](const Frame& f) {
        Frame o = f;
        for (Cell& c : o.cells)
            if (c.c != '.') c = Cell{sc, core ? uint16_t{0} : o.pal};
        return o;
    });
    return book.CheckChars(out.frames, ctx, "silhouette");
}

bool OpFade(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    float amount;
    if (!ParseFloat(x.args[0], amount) || amount < 0 || amount > 1) {
        book.Error(ctx, "fade: the amount is a number from 0 (no change) to 1 (gone)");
        return false;
    }
    return PerFrame(in, out, [&](const Frame& f) { return Fade(f, amount); });
}

bool OpFadeout(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    int n;
    if (!book.IntArg(x, 0, ctx, n)) return false;
    if (n < 1 || n > 64 || in[0].frames.empty()) {
        book.Error(ctx, "fadeout: the frame count is 1 to 64");
        return false;
    }
    // Frame k shows the source's frame k (cycling), a little more faded each time.
    for (int k = 0; k < n; ++k)
        out.frames.push_back(Fade(in[0].frames[k % in[0].frames.size()], (k + 1.0f) / (n + 1.0f)));
    return true;
}

// Cuts every frame into pieces of w x h and keeps those at least a quarter full, each cropped
// to its art with a centred pivot (debris spins about its middle).
bool OpDebris(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
    const Value& src = in[0];
    int pw, ph, keep = 0;
    if (!book.IntArg(x, 0, ctx, pw) || !book.IntArg(x, 1, ctx, ph)) return false;
    if (x.args.size() == 3 && !book.IntArg(x, 2, ctx, keep)) return false;
    if (pw < 1 || ph < 1 || keep < 0) {
        book.Error(ctx, "debris: piece size must be at least 1x1 and the count positive");
        return false;
    }
    struct Piece {
        Frame f;
        int filled;
    };
    std::vector<Piece> pieces;
    for (const Frame& f : src.frames) {
        for (int top = 0; top < f.h; top += ph)
            for (int left = 0; left < f.w; left += pw) {
                int x0 = f.w, y0 = f.h, x1 = -1, y1 = -1, filled = 0;
                for (int y = top; y < std::min(top + ph, f.h); ++y)
                    for (int xx = left; xx < std::min(left + pw, f.w); ++xx)
                        if (f.at(xx, y).c != '.') {
                            ++filled;
                            x0 = std::min(x0, xx), y0 = std::min(y0, y);
                            x1 = std::max(x1, xx), y1 = std::max(y1, y);
                        }
                if (filled == 0 || filled * 4 < pw * ph) continue;
                Frame p = MakeFrame(x1 - x0 + 1, y1 - y0 + 1, f.pal);
                for (int y = y0; y <= y1; ++y)
                    for (int xx = x0; xx <= x1; ++xx) p.at(xx - x0, y - y0) = f.at(xx, y);
                p.pivotX = p.w / 2.0f;
                p.pivotY = p.h / 2.0f;
                pieces.push_back({std::move(p), filled});
                if (pieces.size() > kMaxFrames) {
                    book.Error(ctx, "debris: more than " + std::to_string(kMaxFrames) + " pieces");
                    return false;
                }
            }
    }
    if (keep > 0 && static_cast<int>(pieces.size()) > keep) {
        // The fullest pieces, left in the order they were cut.
        std::vector<size_t> order(pieces.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return pieces[a].filled > pieces[b].filled; });
        order.resize(keep);
        std::sort(order.begin(), order.end());
        std::vector<Piece> kept;
        for (size_t i : order) kept.push_back(std::move(pieces[i]));
        pieces = std::move(kept);
    }
    if (pieces.empty()) {
        book.Error(ctx, "debris: no piece is at least a quarter full");
        return false;
    }
    for (Piece& p : pieces) out.frames.push_back(std::move(p.f));
    return true;
}

// A cloud of six lumps around a core, lit from the upper left (the lower-right rim takes the
// shade character). Over the frames the lumps drift apart and shrink, and the core goes.
Frame Puff(int w, int h, int k, int n, const std::string& chars, uint16_t pal) {
    Frame f = MakeFrame(w, h, pal);
    constexpr float kPi = 3.14159265f;
    float t = n > 1 ? static_cast<float>(k) / (n - 1) : 0.0f;
    float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    float big = std::min(w, h) / 2.0f;
    float core = big * 0.5f * (1.0f - t);
    float dist = big * (0.22f + 0.5f * t), lump = big * (0.42f - 0.26f * t);
    auto inside = [&](float px, float py) {
        if (px * px + py * py <= core * core) return true;
        for (int i = 0; i < 6; ++i) {
            float a = (i * 60.0f + 15.0f) * kPi / 180.0f;
            float dx = px - std::cos(a) * dist, dy = py - std::sin(a) * dist;
            if (dx * dx + dy * dy <= lump * lump) return true;
        }
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = x - cx, py = y - cy;
            if (!inside(px, py)) continue;
            bool shade = chars.size() > 1 && !inside(px + 1.0f, py + 1.0f);
            f.at(x, y).c = chars[shade ? 1 : 0];
        }
    return f;
}

// A crescent swept over the top of the frame from left to right: thick in the middle, thin at
// the tips, its outer edge bright and its inside in the shade character. The first half of
// the frames draw it in, the second half let it go from the start.
Frame Slash(int w, int h, int k, int n, const std::string& chars, uint16_t pal) {
    Frame f = MakeFrame(w, h, pal);
    constexpr float kPi = 3.14159265f;
    const float a0 = 170.0f * kPi / 180.0f, sweep = 160.0f * kPi / 180.0f;
    float p = (k + 1.0f) / n;
    float head = std::min(1.0f, 2.0f * p), tail = std::max(0.0f, 2.0f * p - 1.0f) * 0.85f;
    float cx = (w - 1) / 2.0f, cy = (h - 1) * 0.68f;
    float ro = std::min(w / 2.0f, cy + 0.5f) - 0.5f;
    float thickest = std::max(2.0f, ro * 0.45f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = x - cx, py = cy - y;  // y up
            float d = std::sqrt(px * px + py * py);
            float u = (a0 - std::atan2(py, px)) / sweep;  // 0 where the sweep starts, 1 where it ends
            if (u < tail || u > head || u < 0 || u > 1) continue;
            float thick = 1.0f + (thickest - 1.0f) * std::sin(kPi * u);
            if (d > ro + 0.5f || d < ro + 0.5f - thick) continue;
            bool edge = chars.size() == 1 || d > ro - 0.7f;
            f.at(x, y).c = chars[edge ? 0 : 1];
        }
    return f;
}

// A soft ellipse filling the frame: a dense core, a lighter rim whose edge is dithered.
Frame Shadow(int w, int h, const std::string& chars, uint16_t pal) {
    Frame f = MakeFrame(w, h, pal);
    float rx = w / 2.0f, ry = h / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
            float d = dx * dx + dy * dy;
            if (d > 1.0f) continue;
            if (d > 0.8f && ((x + y) & 1)) continue;
            f.at(x, y).c = chars[(d > 0.5f && chars.size() > 1) ? 1 : 0];
        }
    return f;
}

// The palette and frame size every generator starts from; false with an error.
bool GeneratorStart(Book& book, const Expr& x, const Ctx& ctx, uint16_t& pal, int& w, int& h) {
    int p = book.GenPalette(ctx, x.word);
    if (p < 0) return false;
    if (!book.SizeArg(x, 0, ctx, w, h)) return false;
    pal = static_cast<uint16_t>(p);
    return true;
}

// A generator of N frames: WxH N CHARS, frame k of n drawn by draw.
bool GenerateFrames(Book& book, const Expr& x, const Ctx& ctx, Value& out,
                    Frame (*draw)(int w, int h, int k, int n, const std::string& chars, uint16_t pal)) {
    uint16_t pal;
    int w, h;
    if (!GeneratorStart(book, x, ctx, pal, w, h)) return false;
    int n;
    if (!book.IntArg(x, 1, ctx, n)) return false;
    if (n < 1 || n > 64) {
        book.Error(ctx, x.word + ": the frame count is 1 to 64");
        return false;
    }
    std::string chars;
    if (!book.CharsArg(x, 2, 2, ctx, chars)) return false;
    for (int k = 0; k < n; ++k) out.frames.push_back(draw(w, h, k, n, chars, pal));
    return book.CheckChars(out.frames, ctx, x.word);
}

bool OpPuff(Book& book, const Expr& x, std::vector<Value>&, const Ctx& ctx, Value& out) {
    return GenerateFrames(book, x, ctx, out, Puff);
}

bool OpSlash(Book& book, const Expr& x, std::vector<Value>&, const Ctx& ctx, Value& out) {
    return GenerateFrames(book, x, ctx, out, Slash);
}

bool OpShadow(Book& book, const Expr& x, std::vector<Value>&, const Ctx& ctx, Value& out) {
    uint16_t pal;
    int w, h;
    if (!GeneratorStart(book, x, ctx, pal, w, h)) return false;
    std::string chars;
    if (!book.CharsArg(x, 1, 2, ctx, chars)) return false;
    out.frames.push_back(Shadow(w, h, chars, pal));
    return book.CheckChars(out.frames, ctx, x.word);
}

// Every operation: its name, how many sprites it takes, the fewest and most other arguments, and
// the function that applies it. An operation that takes no sprite makes a new one (a generator).
// clang-format off
constexpr Op kOps[] = {
    {"flipx",      1, 0, 0, OpFlipX},
    {"flipy",      1, 0, 0, OpFlipY},
    {"rot90",      1, 0, 0, OpRotate<1>},
    {"rot180",     1, 0, 0, OpRotate<2>},
    {"rot270",     1, 0, 0, OpRotate<3>},
    {"reverse",    1, 0, 0, OpReverse},
    {"swap",       1, 1, 1, OpSwap},
    {"remap",      1, 2, 2, OpRemap},
    {"shift",      1, 2, 3, OpShift},
    {"overlay",    2, 0, 2, OpOverlay},
    {"crop",       1, 4, 4, OpCrop},
    {"pad",        1, 1, 4, OpPad},
    {"outline",    1, 1, 2, OpOutline},
    {"silhouette", 1, 0, 1, OpSilhouette},
    {"fade",       1, 1, 1, OpFade},
    {"fadeout",    1, 1, 1, OpFadeout},
    {"debris",     1, 2, 3, OpDebris},
    {"puff",       0, 3, 3, OpPuff},
    {"slash",      0, 3, 3, OpSlash},
    {"shadow",     0, 2, 2, OpShadow},
};
// clang-format on

}  // namespace

const Op* FindOp(std::string_view name) {
    for (const Op& op : kOps)
        if (op.name == name) return &op;
    return nullptr;
}

}  // namespace platform::px
