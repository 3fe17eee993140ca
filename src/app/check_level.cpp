#include "app/check_level.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actors/spawner.h"
#include "actors/turret.h"
#include "app/level_text.h"
#include "board/catalogue.h"
#include "board/level_loader.h"
#include "board/map.h"
#include "board/prefix.h"
#include "engine/game_controller.h"
#include "gfx/lib.h"
#include "platform/atlas.h"
#include "platform/log.h"
#include "platform/node.h"

namespace tc {

namespace {

// Level files are a few kilobytes; anything this large is not one.
constexpr std::streamoff kMaxFileBytes = 64 << 20;

bool ReadFile(const std::string& file, std::string& text, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        why = "cannot be read";
        return false;
    }
    if (size > kMaxFileBytes) {
        why = "is " + std::to_string(size) + " bytes, too large for a level file";
        return false;
    }
    in.seekg(0, std::ios::beg);
    text.assign(size_t(size), '\0');
    if (size > 0 && !in.read(text.data(), size)) {
        why = "cannot be read";
        return false;
    }
    return true;
}

std::string Stem(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

std::string KindOf(std::string_view name) {
    int32_t n = 1;
    return PrefixAndNumber(name, n);
}

// One character per kind, in order of first appearance: the kind's initial when it is free,
// then its other letters, then digits and signs. "." is an empty cell and "?" an unknown id.
class Legend {
  public:
    char CharFor(const std::string& kind, bool known) {
        if (!known) {
            unknown_.insert(kind);
            return '?';
        }
        auto it = chars_.find(kind);
        if (it != chars_.end()) return it->second;
        const char c = Pick(kind);
        chars_.emplace(kind, c);
        order_.push_back(kind);
        return c;
    }
    void Print(std::ostream& out) const {
        out << "legend:\n  . nothing\n";
        for (const std::string& kind : order_)
            out << "  " << chars_.at(kind) << ' ' << (kind.empty() ? "\"\" (an empty run)" : kind) << '\n';
        if (!unknown_.empty()) {
            out << "  ? unknown:";
            for (const std::string& k : unknown_) out << ' ' << k;
            out << '\n';
        }
    }

  private:
    char Pick(const std::string& kind) {
        auto free = [&](char c) {
            return c != '.' && c != '?' && c != ' ' &&
                   std::none_of(chars_.begin(), chars_.end(), [&](const auto& kv) { return kv.second == c; });
        };
        std::string candidates;
        for (char c : kind) {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                candidates += c;
                candidates +=
                    char(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
            }
        }
        candidates += "0123456789#$&*+=@^~<>!%/|";
        candidates += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        for (char c : candidates)
            if (free(c)) return c;
        return '?';
    }

    std::map<std::string, char> chars_;
    std::vector<std::string> order_;
    std::set<std::string> unknown_;
};

void PrintBoard(const LevelReport& report, std::ostream& out) {
    Legend legend;
    const int32_t w = report.width, h = report.height;
    for (const LevelReport::Layer& layer : report.layers) {
        out << "layer \"" << layer.key << "\":\n";
        if (layer.cells.size() != size_t(int64_t(w) * h) || w == 0) {
            out << "  (" << w << " x " << h << ": not drawn)\n";
            continue;
        }
        std::string row;
        for (int32_t y = 0; y < h; ++y) {
            row.assign("  ");
            for (int32_t x = 0; x < w; ++x) {
                const int32_t cell = layer.cells[size_t(int64_t(y) * w + x)];
                if (cell == 0) {
                    row += '.';
                    continue;
                }
                const std::string kind = KindOf(report.names[size_t(cell - 1)]);
                row += legend.CharFor(kind, KnownId(kind));
            }
            out << row << '\n';
        }
    }
    legend.Print(out);
}

// A kind that acts every `delay` turns and was given a delay below 1: one problem line naming
// the kind, its cell, the delay and what the game makes of it.
void ReportDelay(LevelReport& report, const std::string& file, std::string_view kind, Pos cell, int32_t delay,
                 std::string_view outcome) {
    if (delay >= 1) return;
    report.problems.push_back(file + ": " + std::string(kind) + " at " + cell.ToString() + " has a delay of " +
                              std::to_string(delay) + "; " + std::string(outcome));
}

// What the board's tiles make of the level, beyond what loading it found.
void ReportTiles(const Map& map, const std::string& file, LevelReport& report) {
    // The tile layer is the floor: something there that is neither floor nor wall (an exit or a
    // monster written into the wrong grid) leaves a cell nothing can enter or stand on.
    std::vector<std::pair<Pos, std::string>> misplaced;
    for (const auto& [cell, t] : std::as_const(map.tiles))
        // (An unknown id is reported as such already.)
        if (t && KnownId(KindOf(t->name)) && !t->HasProp(Tile::Prop::WALL) && !t->HasProp(Tile::Prop::WALKABLE))
            misplaced.emplace_back(cell, t->name);
    std::sort(misplaced.begin(), misplaced.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    for (const auto& [cell, name] : misplaced)
        report.problems.push_back(file + ": \"" + name + "\" at " + cell.ToString() +
                                  " is in the tile layer but is neither a floor nor a wall; nothing can stand there "
                                  "(does it belong on the entity layer?)");
    for (const Tile* t : map.allTiles) {
        if (const auto* spawner = dynamic_cast<const Spawner*>(t); spawner && spawner->askedDelay) {
            ReportDelay(report, file, "Spawner", spawner->pos, *spawner->askedDelay,
                        "its path's first two points are no distance apart; it is kept at 1 and spawns every turn");
            continue;
        }
        const auto* turret = dynamic_cast<const Turret*>(t);
        if (!turret) continue;
        if (turret->dir == Tile::NONE) {
            report.problems.push_back(file + ": \"" + turret->name + "\" at " + turret->pos.ToString() +
                                      " has no facing (a turret is numbered 1 to 4); it does nothing");
            continue;
        }
        if (turret->delay < 1) {
            ReportDelay(report, file, "Turret", turret->pos, turret->delay,
                        "it has no path to give it one, and never fires");
        } else {
            ReportDelay(report, file, "Turret", turret->pos, turret->delayAsked,
                        "its path's first two points are no distance apart; it is kept at 1 and fires every turn");
        }
    }
}

}  // namespace

int CheckLevel(const std::string& file, std::ostream& out) {
    out << "level file: " << file << '\n';
    std::string text, why;
    if (!ReadFile(file, text, why)) {
        out << "problems: 1\n  " << file << ": " << why << '\n';
        return 1;
    }

    // A level source is checked as the XML it converts to; its own problems name its lines.
    std::vector<LevelTextError> sourceErrors, sourceWarnings;
    if (IsLevelSource(file)) {
        std::string xml;
        if (!LevelFileToXml(text, file, xml, sourceErrors, &sourceWarnings)) {
            out << "problems: " << sourceErrors.size() << '\n';
            for (const LevelTextError& e : sourceErrors) out << "  " << e.ToString() << '\n';
            return 1;
        }
        text = std::move(xml);
    }

    // A headless board of its own: a controller over an empty stage and a library whose every
    // sprite is the test sprite, so every kind can make its sprites as in a game.
    const bool echo = platform::Log::echo();
    platform::Log::SetEcho(false);
    Lib* const previousLib = Lib::inst;
    platform::Atlas atlas;
    auto lib = std::make_unique<Lib>();
    lib->Fill(atlas);
    Lib::Init(lib.get());
    platform::Stage stage;
    LevelReport report;
    for (const LevelTextError& w : sourceWarnings) report.problems.push_back(w.ToString());
    {
        GameController gc(stage);
        const platform::TextAsset asset{file, Stem(file), std::move(text)};
        gc.map = std::make_unique<Map>(&asset, /*procedural=*/false, nullptr, &report);
        ReportTiles(*gc.map, file, report);
        gc.map.reset();
    }
    Lib::inst = previousLib;
    platform::Log::SetEcho(echo);

    if (report.hasLevel) {
        out << "name: " << report.levelName << ", " << report.width << " x " << report.height
            << ", background " << report.background << ", lockX " << (report.lockX ? "true" : "false")
            << ", lockY " << (report.lockY ? "true" : "false") << '\n';
        PrintBoard(report, out);
    }

    out << "problems: " << report.problems.size() << '\n';
    for (const std::string& p : report.problems) out << "  " << p << '\n';

    std::set<std::string> notBuilt;
    for (const std::string& n : report.names) {
        const std::string kind = KindOf(n);
        if (KnownId(kind) && !KindBuilt(kind)) notBuilt.insert(kind);
    }
    out << "kinds not built yet:";
    if (notBuilt.empty()) out << " none";
    for (const std::string& k : notBuilt) out << ' ' << k;
    out << '\n';
    return report.problems.empty() ? 0 : 1;
}

}  // namespace tc
