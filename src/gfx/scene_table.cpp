/*
 * Turns the tab-separated text into checked scene rows and a list of error messages.
 * ParseSceneTable walks the text line by line, has ReadRow check the columns, and then makes
 * passes over the good rows to drop segues that lead nowhere. The map scenesOf links the two
 * stages: it holds the scenes that still count, so a row that is dropped must leave it too. Errors
 * are collected with their line numbers and turned into text at the end, once sorted.
 */
#include "gfx/scene_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace tc {

namespace {

constexpr size_t kColumns = 7;
// Longer element numbers are refused rather than risk overflowing; no list is that long.
constexpr size_t kMaxElementDigits = 6;

// Returns a view into the same characters, so the result lives no longer than the text behind s. A
// string of blanks becomes empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Empty cells are kept, as the column count depends on them: "a", two tabs and "b" give three
// cells with an empty middle one, and a trailing tab gives an empty last cell.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.push_back(Trim(line.substr(start)));
            return cells;
        }
        cells.push_back(Trim(line.substr(start, tab - start)));
        start = tab + 1;
    }
}

// The ranges are spelled out so that the result does not depend on the locale, and a byte outside
// ASCII is refused.
bool IsName(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

struct Error {
    int line;  // 0: the file as a whole
    std::string text;
};

// The row of one line, or the reason it is refused.
std::optional<SceneRow> ReadRow(std::string_view line, int lineNo,
                                const std::function<bool(std::string_view)>& isSourceField,
                                std::string& why) {
    const std::vector<std::string_view> c = SplitTabs(line);
    if (c.size() != kColumns) {
        why = "expected " + std::to_string(kColumns) + " tab-separated columns, found " +
              std::to_string(c.size());
        return std::nullopt;
    }
    SceneRow r;
    r.line = lineNo;
    if (!IsName(c[0])) {
        why = "bad set name " + Quoted(c[0]) + ": letters, digits and '_' only";
        return std::nullopt;
    }
    if (!IsName(c[1])) {
        why = "bad scene name " + Quoted(c[1]) + ": letters, digits and '_' only";
        return std::nullopt;
    }
    if (!isSourceField(c[2])) {
        why = "unknown source field " + Quoted(c[2]) + ": not a sprite field of the asset library";
        return std::nullopt;
    }
    if (!c[3].empty()) {
        // The check comes before std::stoul, which would throw on text without a number. Six
        // digits give at most 999999, and leading zeros are allowed, so "0042" is element 42.
        const bool digits =
            c[3].size() <= kMaxElementDigits &&
            std::all_of(c[3].begin(), c[3].end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (!digits) {
            why = "bad element " + Quoted(c[3]) + ": a number from 0, or empty for the whole list";
            return std::nullopt;
        }
        r.element = std::stoul(std::string(c[3]));
    }
    if (c[4] != "once" && c[4] != "loop") {
        why = "bad once_loop " + Quoted(c[4]) + ": 'once' or 'loop'";
        return std::nullopt;
    }
    if (!c[5].empty() && !IsName(c[5])) {
        why = "bad segue " + Quoted(c[5]) + ": a scene name, or empty for none";
        return std::nullopt;
    }
    if (c[6] != "yes" && c[6] != "no") {
        why = "bad mirrored " + Quoted(c[6]) + ": 'yes' or 'no'";
        return std::nullopt;
    }
    // The cells are views into the text; these assignments copy them, so the row can outlive it.
    r.set = c[0];
    r.scene = c[1];
    r.source = c[2];
    r.once = c[4] == "once";
    r.segue = c[5];
    r.mirrored = c[6] == "yes";
    return r;
}

}  // namespace

SceneTable ParseSceneTable(std::string_view text, std::string_view file,
                           const std::function<bool(std::string_view)>& isSourceField,
                           const std::vector<std::string>& requiredSets) {
    SceneTable table;
    table.file = file;
    std::vector<Error> errors;
    std::vector<SceneRow> rows;
    std::map<std::string, std::map<std::string, int>, std::less<>> scenesOf;  // set -> scene -> line

    bool header = false;
    bool headerOk = false;
    int lineNo = 0;
    size_t start = 0;
    // With <=, a text that ends in a newline yields one more, empty line, which is skipped, and an
    // empty text goes round once. The last line sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') continue;
        if (!header) {
            header = true;
            // The comparison uses the line and not its trimmed content, so blanks around the
            // header make it fail. A carriage return at the end has been removed already.
            headerOk = line == kSceneTableHeader;
            if (!headerOk) {
                std::string want(kSceneTableHeader);
                std::replace(want.begin(), want.end(), '\t', ' ');
                errors.push_back(
                    {lineNo, "the first row must be the header, its names tab-separated: " + want});
                // Without a valid header the rows are not read at all. As headerOk stays false,
                // the required sets are not reported as missing on top of this error.
                break;
            }
            continue;
        }
        std::string why;
        std::optional<SceneRow> row = ReadRow(line, lineNo, isSourceField, why);
        if (!row) {
            errors.push_back({lineNo, why});
            continue;
        }
        // The first row of a name wins. A row refused by ReadRow never gets here, so a later row
        // may still take its name.
        auto& scenes = scenesOf[row->set];
        if (auto it = scenes.find(row->scene); it != scenes.end()) {
            errors.push_back({lineNo, "set " + row->set + " already has a scene " + Quoted(row->scene) +
                                          " (line " + std::to_string(it->second) + ")"});
            continue;
        }
        scenes.emplace(row->scene, lineNo);
        rows.push_back(std::move(*row));
    }
    if (!header) errors.push_back({0, "no header row, and no scenes"});

    // A segue must lead to another scene of the same set. Leaving a row out can strand a segue
    // to it, so this repeats until every segue left lands.
    for (bool dropped = true; dropped;) {
        // Say A segues to B, B to C, and C does not exist. The first pass keeps A, since B is
        // still listed, and drops B; the second drops A; the third drops nothing and ends the
        // loop. A further pass needs a dropped row, so the loop must end.
        dropped = false;
        std::vector<SceneRow> kept;
        for (SceneRow& r : rows) {
            if (!r.segue.empty()) {
                const auto& scenes = scenesOf[r.set];
                std::string why;
                if (r.segue == r.scene) {
                    why = "scene " + r.scene + " segues to itself: mark it 'loop' instead";
                } else if (!scenes.count(r.segue)) {
                    why = "segue " + Quoted(r.segue) + " is no scene of set " + r.set;
                }
                if (!why.empty()) {
                    errors.push_back({r.line, why});
                    // The name leaves the map at once, so rows later in this same pass already see
                    // it gone.
                    scenesOf[r.set].erase(r.scene);
                    dropped = true;
                    continue;
                }
            }
            kept.push_back(std::move(r));
        }
        rows = std::move(kept);
    }

    // Built from the rows that survived, so a required set whose rows were all dropped is reported
    // as missing as well.
    std::set<std::string, std::less<>> seen;
    for (const SceneRow& r : rows)
        if (seen.insert(r.set).second) table.sets.push_back(r.set);
    if (headerOk) {
        for (const std::string& s : requiredSets)
            if (!seen.count(s)) errors.push_back({0, "no scene of set " + s + ", which the game reads"});
    }

    std::stable_sort(errors.begin(), errors.end(), [](const Error& a, const Error& b) {
        if ((a.line == 0) != (b.line == 0)) return b.line == 0;  // file-wide ones last
        return a.line < b.line;
    });
    for (const Error& e : errors) {
        table.errors.push_back(std::string(file) +
                               (e.line > 0 ? ":" + std::to_string(e.line) : std::string()) + ": " + e.text);
    }
    table.rows = std::move(rows);
    return table;
}

}  // namespace tc
