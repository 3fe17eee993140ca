// Level loading: the "level" element of a level file, its layers of run-length tile ids, and
// the paths and connections that wire the tiles together once every layer is in.
#include "board/level_loader.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "board/catalogue.h"
#include "board/controller.h"
#include "board/map.h"
#include "board/prefix.h"
#include "board/switch.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace tc {

namespace {

// The result is a view into s, so it must not outlive the text it was cut from. Blanks inside the
// text stay.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t a = s.find_first_not_of(ws);
    // An all-blank text has to leave here, because substr throws when its start is npos.
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// A whole decimal integer (leading "+" or "-" allowed) that fits 64 bits.
std::optional<int64_t> ParseInt64(std::string_view s) {
    s = Trim(s);
    // from_chars reads a leading "-" but rejects a leading "+", so the plus is taken off by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check makes the whole text count: "12a" parses as 12 but stops before the "a", so it
    // is refused.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

enum class IntRead { OK, MISSING, NOT_A_NUMBER, TOO_BIG };

// Writes out on OK alone; after any other result the caller's value stands as it was.
IntRead ReadInt(const pugi::xml_node& node, const char* attr, int32_t& out) {
    const pugi::xml_attribute a = node.attribute(attr);
    if (!a) return IntRead::MISSING;
    const std::string_view text = Trim(a.value());
    std::optional<int64_t> v = ParseInt64(text);
    if (!v) {
        // Digits too many for 64 bits still read as a number that is too big.
        const bool digits =
            !text.empty() && std::all_of(text.begin() + (text[0] == '-' || text[0] == '+'), text.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
        // A lone "-" or "+" also passes the digit test, since nothing is left after its sign. The
        // length test sends it to NOT_A_NUMBER; a single digit has already parsed and does not get
        // here.
        return digits && text.size() > 1 ? IntRead::TOO_BIG : IntRead::NOT_A_NUMBER;
    }
    // The range is checked while the value is still 64 bits wide. 3000000000 parses above but
    // exceeds 2147483647, so it is TOO_BIG rather than wrapped to a negative number.
    if (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return IntRead::TOO_BIG;
    out = int32_t(*v);
    return IntRead::OK;
}

std::string Quote(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q.push_back('"');
    q.append(s);
    q.push_back('"');
    return q;
}

// Says what is wrong but not what follows from it; each caller adds its own ending, such as "; the
// path is ignored". The offending text is quoted untrimmed, as the file has it.
std::string IntProblem(const char* element, const char* attr, IntRead r, const pugi::xml_node& node) {
    std::string what = Quote(element) + " attribute " + Quote(attr);
    switch (r) {
        case IntRead::MISSING:
            return what + " is missing";
        case IntRead::NOT_A_NUMBER:
            return what + " is not a whole number: " + Quote(node.attribute(attr).value());
        case IntRead::TOO_BIG:
            return what + " does not fit 32 bits: " + Quote(node.attribute(attr).value());
        case IntRead::OK:
            break;
    }
    return what;
}

// The layers whose runs make tiles; a layer of any other name creates nothing.
bool IsFillingLayer(std::string_view key) {
    return key == "tile" || key == "surface" || key == "area" || key == "levelControl" || key == "entity";
}

}  // namespace

int32_t LevelReport::NameIndex(std::string_view n) {
    // The size of names is taken before the name is added, so it is the index the new name will
    // get. "Wall", "Floor", "Wall" give 0, 1, 0. This holds as long as names and index_ grow
    // together, here and nowhere else.
    auto [it, made] = index_.try_emplace(std::string(n), int32_t(names.size()));
    if (made) names.emplace_back(n);
    return it->second;
}

// Failures come back in error, with the other fields possibly half filled, so callers must look at
// error first. A negative count passes as valid here and is turned away by ReadLayerXml.
LayerRun ParseLayerRun(std::string_view run) {
    LayerRun r;
    std::string_view id = run;
    // The split is at the first colon. In "Wall:2:3" the count text is therefore "2:3", which is
    // not a number and fails the run.
    if (const size_t colon = run.find(':'); colon != std::string_view::npos) {
        id = Trim(run.substr(0, colon));
        const std::string_view countText = Trim(run.substr(colon + 1));
        std::optional<int64_t> count = ParseInt64(countText);
        if (!count) {
            const bool digits = !countText.empty() &&
                                std::all_of(countText.begin() + (countText[0] == '-' || countText[0] == '+'),
                                            countText.end(), [](char c) { return c >= '0' && c <= '9'; });
            // ParseInt64 has failed by now, so a text of nothing but digits must be too long even
            // for 64 bits. The length test keeps a lone sign out of that case.
            r.error = digits && countText.size() > 1
                          ? "the count does not fit 32 bits"
                          : "the count " + Quote(countText) + " is not a whole number";
            return r;
        }
        if (*count < std::numeric_limits<int32_t>::min() || *count > std::numeric_limits<int32_t>::max()) {
            r.error = "the count does not fit 32 bits";
            return r;
        }
        r.count = *count;
    }
    // Compared before the marks are cut, so a bare "-" skips, while "-%" goes on as an ordinary
    // tile with the id "-".
    if (id == "-") {
        r.skip = true;
        r.id = "-";
        return r;
    }
    // Written as name, then any "+", then any "%": the "%" mirrors the sprite, the "+" is
    // an editor mark with no meaning in the game.
    while (!id.empty() && id.back() == '%') {
        r.mirror = true;
        id.remove_suffix(1);
    }
    while (!id.empty() && id.back() == '+') id.remove_suffix(1);
    r.id = std::string(id);
    // Reached by runs such as ":4" or "%", which have a count or a mark but no name. The wholly
    // empty run between two commas is handled by ReadLayerXml before it calls this.
    if (r.id.empty()) r.error = "the run names no id";
    return r;
}

// Needs source_ to be set, as every line starts with it. The log gets the line in any case; the
// report gets it only while the map is being constructed, since the constructor drops report_ at
// its end.
void Map::Problem(const std::string& what) {
    const std::string line = source_ + ": " + what;
    platform::Log::Line(line, platform::LogLevel::Warning);
    if (report_) report_->problems.push_back(line);
}

// Turns a cell named by a "path" or "conn" into a tile. The test is on the exact id "Floor", so a
// FloorShop tile is returned itself. A cell with no tile at all also falls through to the entity
// layer, and null means neither layer has anything there.
Tile* Map::LookupTile(Pos p) const {
    Tile* floor = TileAt(p);
    if (floor && floor->id != "Floor") return floor;
    // A plain floor stands for the entity on it.
    const Layer& entity = layers.at("entity");
    Tile* const* e = entity.Get(p);
    return e ? *e : nullptr;
}

// The steps depend on each other: the attributes give the width that turns run positions into
// cells, and the children make the tiles that the remembered paths and connections point to. A
// return before the attributes are read leaves the board without size or tiles.
void Map::LoadLevel(const platform::TextAsset* level, const platform::Assets* assets) {
    if (!TakeLevelText(level, assets)) return;

    pugi::xml_document doc;
    std::string error;
    if (!platform::LoadXml(doc, data->text, source_, error)) {
        // The reader's line names the file, the line and the column already.
        platform::Log::Line(error + "; the board is empty", platform::LogLevel::Error);
        if (report_) report_->problems.push_back(error + "; the board is empty");
        return;
    }
    const pugi::xml_node lv = platform::FirstByTag(doc, "level");
    if (!lv) {
        Problem("no \"level\" element; the board is empty");
        return;
    }
    GetCollected();

    ReadLevelAttributes(lv);
    // Both lists keep their tiles in the order the file first names them, and are applied in that
    // order.
    RememberedPaths paths;
    RememberedConns conns;
    ReadLevelChildren(lv, paths, conns);
    ApplyRememberedPaths(paths);
    ApplyRememberedConnections(conns);
    CastWallShadows();
    if (!HasPlayer()) Problem("the level has no \"Player\" on its entity layer; there is nothing to play");
}

bool Map::HasPlayer() const {
    const Layer& entity = layers.at("entity");
    for (const auto& [p, t] : entity) {
        if (t && t->id == "Player") return true;
    }
    return false;
}

// Fills data and source_, the text to parse and the name that problem lines carry. Fails only when
// no level is given and the built-in test level cannot be had either.
bool Map::TakeLevelText(const platform::TextAsset* level, const platform::Assets* assets) {
    platform::Log::Line("editor load failed, default to internal", platform::LogLevel::Info);
    if (!level) {
        platform::Log::Line("loaded test level", platform::LogLevel::Info);
        // Set before the text is asked for, so the problem line below already names the right
        // file.
        source_ = "Levels/test";
        std::optional<std::string> text = assets ? assets->Text("Levels/test") : std::nullopt;
        if (!text) {
            Problem("the test level is missing; the board is empty");
            return false;
        }
        data = platform::TextAsset{"Levels/test", "test", std::move(*text)};
    } else {
        platform::Log::Line("loaded game level: " + level->name, platform::LogLevel::Info);
        data = *level;
        source_ = level->path.empty() ? level->name : level->path;
    }
    return true;
}

void Map::ReadLevelAttributes(const pugi::xml_node& lv) {
    const pugi::xml_attribute nameAttr = lv.attribute("name");
    // A missing name becomes "test"; one that is present but empty stays empty.
    name = nameAttr ? nameAttr.value() : "test";

    const int32_t back = ReadBackgroundAttribute(lv);
    ReadBoardSize(lv);
    SetBackground(back, /*level=*/true);
    lockX = ReadFlagAttribute(lv, "lockX");
    lockY = ReadFlagAttribute(lv, "lockY");

    // The report receives the values after correction: a background of 9 is listed as a problem
    // and recorded as 0.
    if (report_) {
        report_->hasLevel = true;
        report_->levelName = name;
        report_->width = width;
        report_->height = height;
        report_->background = back;
        report_->lockX = lockX;
        report_->lockY = lockY;
    }
}

// The result is always 0 to 5, whatever the file holds. SetBackground relies on that, as it uses
// the number as an index into backCol.
int32_t Map::ReadBackgroundAttribute(const pugi::xml_node& lv) {
    int32_t back = 0;
    if (IntRead r = ReadInt(lv, "background", back); r != IntRead::OK) {
        Problem(IntProblem("level", "background", r, lv) + "; the dungeon background is used");
        back = 0;
    } else if (back < 0 || back > 5) {
        Problem("\"level\" attribute \"background\" is " + std::to_string(back) +
                ", not 0 to 5; the dungeon background is used");
        back = 0;
    }
    return back;
}

void Map::ReadBoardSize(const pugi::xml_node& lv) {
    width = ReadBoardSide(lv, "w");
    height = ReadBoardSide(lv, "h");
    // Every cell of a layer can hold a tile, so the area bounds what a file can make us allocate.
    if (int64_t(width) * int64_t(height) > MAX_CELLS) {
        Problem("\"level\" board " + std::to_string(width) + " x " + std::to_string(height) + " has more than " +
                std::to_string(MAX_CELLS) + " cells; the board is empty");
        width = height = 0;
    }
    // One empty side empties both, so 0 x 20 becomes 0 x 0 and the rest of the code meets a single
    // form of empty board.
    if (width == 0 || height == 0) width = height = 0;
    // Comes after the corrections above, because it reads width and height as they finally stand.
    // The controller's copies below are set late for the same reason.
    ReserveBoard();
    pixelHeight = float(height) * SCALE;
    if (Controller* gc = Tile::gc) {
        gc->width = width;
        gc->height = height;
    }
}

// Returns 0 for anything unusable, which makes ReadBoardSize empty the whole board. A side written
// as 0 is accepted without a problem line.
int32_t Map::ReadBoardSide(const pugi::xml_node& lv, const char* attr) {
    int32_t side = 0;
    if (IntRead r = ReadInt(lv, attr, side); r != IntRead::OK) {
        Problem(IntProblem("level", attr, r, lv) + "; the board is empty");
        side = 0;
    } else if (side < 0 || side > MAX_SIDE) {
        Problem("\"level\" attribute " + Quote(attr) + " is " + std::to_string(side) + ", not 0 to " +
                std::to_string(MAX_SIDE) + "; the board is empty");
        side = 0;
    }
    return side;
}

// The spelling is matched exactly apart from blanks at the ends, so "True" is reported and read as
// false.
bool Map::ReadFlagAttribute(const pugi::xml_node& lv, const char* attr) {
    const pugi::xml_attribute a = lv.attribute(attr);
    if (!a) {
        Problem("\"level\" attribute " + Quote(attr) + " is missing; false is used");
        return false;
    }
    const std::string_view v = Trim(a.value());
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    Problem("\"level\" attribute " + Quote(attr) + " is " + Quote(a.value()) +
            ", not true or false; false is used");
    return false;
}

// Each child is handled as it is read: a layer makes its tiles at once, so a later "path" or
// "conn" can name them.
void Map::ReadLevelChildren(const pugi::xml_node& lv, RememberedPaths& paths, RememberedConns& conns) {
    for (const pugi::xml_node& child : lv.children()) {
        // Comments and the text between elements are children too in pugixml; without this test
        // they would be read as layers with an empty name.
        if (child.type() != pugi::node_element) continue;
        const std::string_view tag = child.name();
        if (tag == "path") {
            RememberPath(child, paths);
        } else if (tag == "conn") {
            RememberConnection(child, conns);
        } else {
            // Every other tag is taken for a layer, known or not; ReadLayerXml reports the names
            // it does not fill. An element without text is passed on as an empty layer.
            const pugi::xml_text text = child.text();
            ReadLayerXml(text ? std::string_view(text.get()) : std::string_view{}, tag);
        }
    }
}

void Map::RememberPath(const pugi::xml_node& child, RememberedPaths& paths) {
    Pos p;
    IntRead rx = ReadInt(child, "x", p.x), ry = ReadInt(child, "y", p.y);
    if (rx != IntRead::OK || ry != IntRead::OK) {
        // When both coordinates are bad only "x" is named.
        Problem(IntProblem("path", rx != IntRead::OK ? "x" : "y", rx != IntRead::OK ? rx : ry, child) +
                "; the path is ignored");
        return;
    }
    const pugi::xml_attribute pts = child.attribute("pts");
    if (!pts) {
        Problem("\"path\" at " + p.ToString() + " has no \"pts\"; the path is ignored");
        return;
    }
    Tile* t = LookupTile(p);
    if (!t) {
        Problem("\"path\" at " + p.ToString() + " names no tile; the path is ignored");
        return;
    }
    // A tile has at most one path. A second one for the same tile replaces the points but keeps
    // the first one's place in the order.
    auto it = std::find_if(paths.begin(), paths.end(), [&](const auto& e) { return e.first == t; });
    if (it != paths.end()) {
        it->second = pts.value();
    } else {
        paths.emplace_back(t, pts.value());
    }
}

void Map::RememberConnection(const pugi::xml_node& child, RememberedConns& conns) {
    Pos s, m;
    const char* attrs[] = {"sx", "sy", "mx", "my"};
    // Runs parallel to attrs, so the two arrays must keep the same order. The first bad attribute
    // ends the connection.
    int32_t* outs[] = {&s.x, &s.y, &m.x, &m.y};
    for (int i = 0; i < 4; ++i) {
        if (IntRead r = ReadInt(child, attrs[i], *outs[i]); r != IntRead::OK) {
            Problem(IntProblem("conn", attrs[i], r, child) + "; the connection is ignored");
            return;
        }
    }
    Tile* slave = LookupTile(s);
    if (!slave) {
        Problem("\"conn\" from " + s.ToString() + " names no tile there; the connection is ignored");
        return;
    }
    Tile* master = LookupTile(m);
    if (!master) {
        // A master cell without a tile or entity may still belong to an area, in which case
        // areaSwitches gives the index of its switch in areaSwitchList. The list has its entries
        // only once the "area" layer is read, so that layer must stand before the connections that
        // use it.
        if (const int32_t* area = areaSwitches.Get(m)) {
            if (areaListBuilt_ && *area >= 0 && size_t(*area) < areaSwitchList.size()) {
                master = areaSwitchList[size_t(*area)];
            } else {
                Problem("\"conn\" to " + m.ToString() +
                        " names an area cell before the \"area\" layer is read; a blank tile stands in");
            }
        }
        // A master-less cell still needs something whose kill switch the slave can hang on.
        if (!master) master = Make<Tile>("-", m.x, m.y, "tile");
    }
    // A slave has at most one master, the one named last. A master may serve any number of slaves.
    auto it = std::find_if(conns.begin(), conns.end(), [&](const auto& e) { return e.first == slave; });
    if (it != conns.end()) {
        it->second = master;
    } else {
        conns.emplace_back(slave, master);
    }
}

// Each remembered path goes to the hook of the tile's kind.
void Map::ApplyRememberedPaths(const RememberedPaths& paths) {
    for (const auto& [t, pts] : paths) {
        // Looked up by the tile's id; a kind without a hook lets its path drop without a problem
        // line.
        auto use = seams.pathUses.find(t->id);
        if (use != seams.pathUses.end() && use->second) use->second(*t, pts);
    }
}

// Each remembered connection is wired by the slave's kind.
void Map::ApplyRememberedConnections(const RememberedConns& conns) {
    for (const auto& [slave, master] : conns) {
        // The master's own switch, or the kill switch its death presses (made only when a
        // rule below asks for it: a kill switch is a tile, and tiles take serial numbers).
        auto power = [master = master]() -> Switch* {
            // A master that is itself a switch is used directly; any other answers with its kill
            // switch. Either way the result is tested for null before use.
            if (Switch* s = dynamic_cast<Switch*>(master)) return s;
            return master->GetKillSwitch();
        };
        const std::string& kind = slave->id;
        // These kinds are put straight on the switch's target list, and no kill switch is asked of
        // the slave.
        if (kind == "Surprise" || kind == "Door") {
            if (Switch* p = power()) p->targets.push_back(slave);
        } else if (kind == "TelePad") {
            // Links the two tiles without calling power, so no kill switch is made for the master.
            if (seams.setTeleTarget) seams.setTeleTarget(*slave, *master);
        } else if (kind == "SecretSwitch" || kind == "HardSwitch" || kind == "SoftSwitch") {
            Switch* s = dynamic_cast<Switch*>(slave);
            // The slave is tested before power is called, so a slave that is not a Switch does not
            // cause a kill switch to be made for nothing.
            Switch* p = s ? power() : nullptr;
            if (s && p) s->Enslave(p);
        } else {
            // Any other kind follows through its own kill switch. It is asked for before the
            // master's, and where both are new that order decides their serial numbers.
            Switch* own = slave->GetKillSwitch();
            Switch* p = power();
            if (own && p) own->Enslave(p);
        }
    }
}

// Wall shadows, once every wall is in: each walkable floor of the board asks for its own.
void Map::CastWallShadows() {
    // The floors are gathered first so that GetWallShadow does not run during the walk over tiles,
    // which a change to the table could upset.
    std::vector<Tile*> floors;
    for (auto& [p, t] : tiles)
        if (t && t->HasProp(Tile::Prop::WALKABLE)) floors.push_back(t);
    for (Tile* t : floors) t->GetWallShadow(0);
}

// Walks the runs with one cursor over the board in reading order. On a board 10 wide, cursor 23 is
// column 3 of row 2. Runs may wrap from one row into the next.
void Map::ReadLayerXml(std::string_view layerXml, std::string_view layerKey) {
    const std::string key(layerKey);
    LevelReport::Layer* record = nullptr;
    // Taken in 64 bits, with negative sides counted as 0. An area of 0 gives every run 0 cells,
    // which keeps the divisions by width in the cell loop from being reached.
    const int64_t area = int64_t(std::max(width, 0)) * std::max(height, 0);
    if (report_) {
        report_->layers.push_back({key, {}});
        // Points into report_->layers, so it holds only until another layer is pushed. On a board
        // above kMaxCells the layer keeps its entry but record goes back to null, and no cells are
        // noted.
        record = &report_->layers.back();
        if (area <= LevelReport::kMaxCells) {
            record->cells.assign(size_t(area), 0);
        } else {
            record = nullptr;
        }
    }
    if (!IsFillingLayer(key)) {
        Problem("layer " + Quote(key) + " is not one the game reads; it creates nothing");
        return;
    }
    // find rather than [], which would add a table. Both constructors make "background", "tile",
    // "entity" and "levelControl", so "surface" and "area" start without one.
    auto tableIt = layers.find(key);
    Layer* table = tableIt == layers.end() ? nullptr : &tableIt->second;
    Layer& entities = layers.at("entity");

    int64_t cursor = 0;  // column + row * width
    int32_t runNo = 0;
    size_t start = 0;
    // The "<=" lets a trailing comma count: "a,b," has three runs, and the last is the id "" on
    // one cell. It also gives an empty layer its single pass, which the test below then drops.
    while (start <= layerXml.size()) {
        size_t comma = layerXml.find(',', start);
        if (comma == std::string_view::npos) comma = layerXml.size();
        const std::string_view text = Trim(layerXml.substr(start, comma - start));
        start = comma + 1;
        ++runNo;
        const std::string where = "layer " + Quote(key) + ", run " + std::to_string(runNo);
        // Nothing at all in the layer is an empty layer, with no run in it.
        if (text.empty() && runNo == 1 && comma == layerXml.size()) continue;
        // An empty run between commas is the id "" on one cell.
        const LayerRun run = text.empty() ? LayerRun() : ParseLayerRun(text);
        // A run turned away here leaves the cursor in place, so the next run starts on the cell
        // this one would have begun with.
        if (!run.error.empty()) {
            Problem(where + " " + Quote(text) + ": " + run.error + "; skipped");
            continue;
        }
        if (run.count < 0) {
            Problem(where + " " + Quote(text) + ": the count is negative; nothing is made");
            continue;
        }
        if (run.skip) {
            // Held at the end of the board, so skipping too far is no problem in itself; a tile
            // run that follows it then finds no cells left and is reported.
            cursor = std::min(cursor + run.count, area);
            continue;
        }
        if (run.count == 0) continue;

        int32_t n = 1;
        // The catalogue is asked about the result of PrefixAndNumber, while the once-per-level set
        // holds the id as written. Two unknown ids that differ only in their number are thus
        // reported separately.
        const std::string kind = PrefixAndNumber(run.id, n);
        // An id the catalogue does not know still makes its tiles (plain ones showing the test
        // sprite, so a misspelt id is seen on the board); it is reported once per level.
        if (!KnownId(kind) && reportedUnknown_.insert(run.id).second)
            Problem(where + ": unknown id " + Quote(run.id) + " at " +
                    Pos(int32_t(width ? cursor % width : 0), int32_t(width ? cursor / width : 0)).ToString() +
                    (key == "levelControl" ? "; the entity there leaves a plain tile with the test sprite when it dies"
                                           : "; a plain tile with the test sprite stands in"));
        const int32_t nameIndex = record ? report_->NameIndex(run.id) : -1;

        // Cuts the run at the end of the board. With 20 cells, the cursor at 18 and a count of 5,
        // two cells are filled and the check after the loop reports the rest.
        const int64_t cells = std::min<int64_t>(run.count, area - cursor);
        // These hold the two messages below to one per run, however many cells are affected.
        bool noEntity = false, tileWithoutTable = false;
        for (int64_t k = 0; k < cells; ++k, ++cursor) {
            const Pos cell(int32_t(cursor % width), int32_t(cursor / width));
            // Noted before any tile is made, so the report shows what the file says even where the
            // cell is then skipped.
            if (record) record->cells[size_t(cursor)] = nameIndex + 1;
            if (key == "levelControl") {
                // A control acts on the entity already on its cell, so the "entity" layer has to
                // stand before "levelControl" in the file. A skipped cell still moves the cursor,
                // as the loop header does that.
                Tile* const* e = entities.Get(cell);
                if (!e || !*e) {
                    if (!noEntity)
                        Problem(where + ": " + Quote(run.id) + " at " + cell.ToString() +
                                " has no entity to act on; skipped");
                    noEntity = true;
                    continue;
                }
            }
            // No tile is a valid answer; the cell then simply gets no entry.
            Tile* t = Tile::CreateTile ? Tile::CreateTile(run.id, cell.x, cell.y, key) : nullptr;
            if (!t) continue;
            if (table) {
                (*table)[cell] = t;
            } else if (!tileWithoutTable) {
                Problem(where + ": " + Quote(run.id) + " at " + cell.ToString() +
                        " makes a tile, which the " + Quote(key) + " layer has no place for");
                tileWithoutTable = true;
            }
            if (run.mirror && key != "entity" && t->spriteObj)
                t->spriteObj->localRotation = t->spriteObj->localRotation * Tile::FLIPPEDX;
        }
        if (cells < run.count) {
            Problem(where + " " + Quote(text) + " runs past the end of the board (" + std::to_string(width) +
                    " x " + std::to_string(height) + "); the rest of the layer is left out");
            // The cursor is at the end of the board by now, so no later run could have a cell.
            break;
        }
    }

    // Done even when the runs ended early. From here on a "conn" may find its master through the
    // area list.
    if (key == "area") {
        CreateAreaSwitchList();
        areaListBuilt_ = true;
    }
}

}  // namespace tc
