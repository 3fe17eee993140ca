/*
 * Reads UI layouts and templates from XML and builds live element trees from them. LoadText parses
 * a document and files its entries by name; Build and Instantiate look an entry up, let BuildNode
 * walk its XML recursively, and lay the result out at once. Attributes are read through Fields,
 * which remembers the names asked for, so that leftovers can be reported as unknown. Errors go to
 * the caller's list or, without one, to the log, and building goes on where it can. Component
 * factories live in one process-wide table and must be registered before a layout that uses them
 * is built.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
namespace {

// The transparent comparison lets Find look up a string_view without making a string. The map
// keeps its keys sorted, so Types returns them in that order.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
    return f;
}

// Counts nested <Use> expansions, not XML nesting: plain child elements are built at the same
// depth as their parent.
constexpr int kMaxDepth = 24;

// With an error list the caller decides what to do with the message; without one it becomes a
// warning in the log, so it is not lost.
void Report(const BuildContext& ctx, const std::string& file, int line, const std::string& message) {
    LayoutError e{file, line, message};
    if (ctx.errors) {
        ctx.errors->push_back(std::move(e));
    } else {
        Log::Line(e.Format(), LogLevel::Warning);
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a finite number: "12px", "inf" and an empty string fail, and out
// is then left alone.
bool ParseFloat(std::string_view s, float& out) {
    s = Trim(s);
    if (s.empty()) return false;
    // strtof needs a terminating null, which a string_view does not promise.
    std::string tmp(s);
    char* end = nullptr;
    const float v = std::strtof(tmp.c_str(), &end);
    if (end != tmp.c_str() + tmp.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Wants exactly n numbers. A failure part way leaves the earlier slots of out already written, so
// callers use them only on true.
bool ParseFloats(std::string_view s, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t comma = s.find(',');
        // A comma must follow each number but the last. For n = 2, "1" fails at the first number
        // and "1,2,3" at the second, where a comma is still left.
        if ((i < n - 1) != (comma != std::string_view::npos)) return false;
        if (!ParseFloat(s.substr(0, comma), out[i])) return false;
        if (comma != std::string_view::npos) s.remove_prefix(comma + 1);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The tags that make elements; any other tag is a component of its parent element.
bool IsElementTag(std::string_view t) {
    return t == "Canvas" || t == "Node" || t == "Image" || t == "Button" || t == "Use";
}

}  // namespace

std::string LayoutError::Format() const {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
}

int LineOfOffset(std::string_view text, ptrdiff_t offset) {
    if (offset < 0) return 1;
    const size_t end = std::min(text.size(), size_t(offset));
    return 1 + int(std::count(text.begin(), text.begin() + ptrdiff_t(end), '\n'));
}

// --- Fields ---

Fields::Fields(const pugi::xml_node& node, const BuildContext& ctx, std::string file, int line)
    : node_(node), ctx_(ctx), file_(std::move(file)), line_(line) {}

Fields::~Fields() = default;

// Each name is kept once, however often a field is asked for.
void Fields::MarkRead(std::string_view name) {
    if (std::find(read_.begin(), read_.end(), name) == read_.end()) read_.emplace_back(name);
}

// Does not mark the field as read: a caller that only tests for it must still read it or call
// MarkRead, or Unread will list it.
bool Fields::Has(std::string_view name) const { return bool(node_.attribute(std::string(name).c_str())); }

std::optional<std::string> Fields::Text(std::string_view name) {
    // Marked even when the attribute is absent, which is harmless because Unread goes through the
    // attributes that exist.
    MarkRead(name);
    const pugi::xml_attribute a = node_.attribute(std::string(name).c_str());
    // A missing attribute gives nullopt, while one written as "" gives an empty string; callers
    // rely on the difference.
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::string Fields::Text(std::string_view name, std::string_view fallback) {
    std::optional<std::string> t = Text(name);
    return t ? *t : std::string(fallback);
}

void Fields::Error(const std::string& message) const { Report(ctx_, file_, line_, message); }

// A missing field gives the fallback silently; a malformed one gives it too, but reports an error
// first. The other typed readers follow the same pattern.
float Fields::Float(std::string_view name, float fallback) {
    std::optional<std::string> t = Text(name);
    if (!t) return fallback;
    float v = 0;
    if (ParseFloat(*t, v)) return v;
    Error(std::string(name) + "=\"" + *t + "\" is not a number");
    return fallback;
}

int Fields::Int(std::string_view name, int fallback) {
    std::optional<std::string> t = Text(name);
    if (!t) return fallback;
    const std::string_view s = Trim(*t);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it can't use, so p must reach the end: "3.5" stops
    // at the point and is refused. A value too large for int sets ec and is refused as well.
    if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return v;
    Error(std::string(name) + "=\"" + *t + "\" is not a whole number");
    return fallback;
}

bool Fields::Bool(std::string_view name, bool fallback) {
    std::optional<std::string> t = Text(name);
    if (!t) return fallback;
    const std::string_view s = Trim(*t);
    if (s == "true" || s == "1" || s == "on" || s == "yes") return true;
    if (s == "false" || s == "0" || s == "off" || s == "no") return false;
    Error(std::string(name) + "=\"" + *t + "\" is not true or false");
    return fallback;
}

Vec2 Fields::Vector2(std::string_view name, Vec2 fallback) {
    std::optional<std::string> t = Text(name);
    if (!t) return fallback;
    float v[2];
    if (ParseFloats(*t, v, 2)) return {v[0], v[1]};
    Error(std::string(name) + "=\"" + *t + "\" is not \"x,y\"");
    return fallback;
}

Vec3 Fields::Vector3(std::string_view name, Vec3 fallback) {
    std::optional<std::string> t = Text(name);
    if (!t) return fallback;
    float v[3];
    if (ParseFloats(*t, v, 3)) return {v[0], v[1], v[2]};
    // Two numbers are accepted with z = 0. The failed first try may have filled part of v, but
    // this call writes both slots again before they are used.
    if (ParseFloats(*t, v, 2)) return {v[0], v[1], 0};
    Error(std::string(name) + "=\"" + *t + "\" is not \"x,y,z\"");
    return fallback;
}

Color Fields::Colour(std::string_view name, Color fallback) {
    std::optional<std::string> t = Text(name);
    if (!t) return fallback;
    const std::string_view s = Trim(*t);
    // The sizes include the '#': 7 is six digits without alpha, 9 is eight digits with it.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
        uint32_t v = 0;
        bool ok = true;
        for (size_t i = 1; i < s.size(); ++i) {
            const int d = HexDigit(s[i]);
            // A bad digit clears ok for good and counts as 0, so the loop can run on and the value
            // is dropped afterwards.
            ok &= d >= 0;
            v = v * 16 + uint32_t(std::max(d, 0));
        }
        // Six digits are shifted up to make room for a full alpha: #FF8000 becomes 0xFF8000FF.
        if (ok) return Color::FromRGBA(s.size() == 7 ? (v << 8) | 0xFF : v);
    }
    Error(std::string(name) + "=\"" + *t + "\" is not a colour (#RRGGBB or #RRGGBBAA)");
    return fallback;
}

const Sprite* Fields::SpriteField(std::string_view name) {
    std::optional<std::string> t = Text(name);
    // An absent or empty field means no sprite and is no error. Without an atlas nothing can be
    // looked up, so the answer is also null; Lookup counts on this check, as it uses the atlas
    // directly.
    if (!t || t->empty() || !ctx_.atlas) return nullptr;
    return Lookup(*t, name);
}

// Takes "name" or "name#frame", with frames counted from 0 and 0 as the default. An unknown name
// is reported and gives the test sprite, whereas a malformed or out-of-range frame is reported and
// gives null.
const Sprite* Fields::Lookup(std::string_view text, std::string_view field) const {
    std::string_view s = Trim(text);
    size_t frame = 0;
    const size_t hash = s.rfind('#');
    if (hash != std::string_view::npos) {
        const std::string_view digits = s.substr(hash + 1);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
        if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) {
            Error(std::string(field) + "=\"" + std::string(text) + "\": a frame is a whole number after '#'");
            return nullptr;
        }
        s = s.substr(0, hash);
    }
    const SpriteSheet* sheet = ctx_.atlas->Find(s);
    if (!sheet || sheet->frames.empty()) {
        Error("no sprite named \"" + std::string(s) + "\" (" + std::string(field) + ")");
        // Art not drawn yet shows the test sprite, as everywhere else.
        return &ctx_.atlas->testSprite();
    }
    if (frame >= sheet->frames.size()) {
        Error("sprite \"" + std::string(s) + "\" has " + std::to_string(sheet->frames.size()) + " frames, not frame " +
              std::to_string(frame) + " (" + std::string(field) + ")");
        return nullptr;
    }
    return sheet->frames[frame];
}

// A single bare name means the sheet's whole frame list; with a comma or a '#' the text is a list
// of single frames instead. So "run" gives all of run's frames, "run#2" just one, and "run,jump"
// frame 0 of each.
std::vector<const Sprite*> Fields::SpriteList(std::string_view name) {
    std::vector<const platform::Sprite*> out;
    std::optional<std::string> t = Text(name);
    if (!t || !ctx_.atlas) return out;
    std::string_view rest = *t;
    if (rest.find(',') == std::string_view::npos && rest.find('#') == std::string_view::npos) {
        // One name: every frame of that sprite list.
        const SpriteSheet* sheet = ctx_.atlas->Find(Trim(rest));
        if (sheet && !sheet->frames.empty()) return {sheet->frames.begin(), sheet->frames.end()};
        Error("no sprite named \"" + std::string(Trim(rest)) + "\" (" + std::string(name) + ")");
        return out;
    }
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view item = Trim(rest.substr(0, comma));
        // Empty items, as in "a,,b" or after a trailing comma, are passed over without an error.
        if (!item.empty()) {
            // An item with a bad frame has been reported by Lookup and is left out, so the result
            // can be shorter than the list.
            if (const platform::Sprite* s = Lookup(item, name)) out.push_back(s);
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

// Meaningful only after the reader has asked for its fields: whatever has not been asked for by
// then counts as unknown.
std::vector<std::string> Fields::Unread() const {
    std::vector<std::string> out;
    for (const pugi::xml_attribute& a : node_.attributes()) {
        if (std::find(read_.begin(), read_.end(), a.name()) == read_.end()) out.emplace_back(a.name());
    }
    return out;
}

// --- ComponentRegistry ---

void ComponentRegistry::Register(const std::string& type, Factory f) { Factories()[type] = std::move(f); }

// Null when the type is not registered. The pointer leads into the table, so it holds only until
// Clear.
const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view type) {
    auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Types() {
    std::vector<std::string> out;
    for (const auto& [k, v] : Factories()) out.push_back(k);
    return out;
}

void ComponentRegistry::Clear() { Factories().clear(); }

// --- LayoutLibrary ---

struct LayoutLibrary::Doc {
    std::string file;
    // Kept after parsing because Line counts the newlines in it up to a node's offset.
    std::string text;
    pugi::xml_document xml;
    int Line(const pugi::xml_node& n) const { return LineOfOffset(text, n.offset_debug()); }
};

// Not owned: a library that is destroyed while it is the current one resets this to null, so the
// pointer does not outlive it.
const LayoutLibrary* LayoutLibrary::current = nullptr;

LayoutLibrary::LayoutLibrary() = default;
LayoutLibrary::~LayoutLibrary() {
    if (current == this) current = nullptr;
}
// Entries point at Docs held through unique_ptr, so the Docs stay at their addresses when a
// library is moved. The static current is not part of the move and keeps the address it had.
LayoutLibrary::LayoutLibrary(LayoutLibrary&&) noexcept = default;
LayoutLibrary& LayoutLibrary::operator=(LayoutLibrary&&) noexcept = default;

bool LayoutLibrary::LoadFolder(const Assets& assets, std::vector<LayoutError>& errors, std::string_view folder) {
    bool ok = true;
    for (const TextAsset& a : assets.AllUnder(folder)) {
        // The length is tested first, because size() - 4 would wrap around for a shorter path.
        if (a.path.size() < 4 || a.path.compare(a.path.size() - 4, 4, ".xml") != 0) continue;
        // LoadText is called whatever ok already is, so one bad file does not keep the others from
        // loading.
        ok &= LoadText(a.text, a.path, errors);
    }
    return ok;
}

// False means that something was reported, not that nothing was loaded: the good entries of a
// document are kept beside the bad ones. Only text that fails to parse is dropped whole.
bool LayoutLibrary::LoadText(std::string_view text, std::string_view file, std::vector<LayoutError>& errors) {
    auto doc = std::make_unique<Doc>();
    doc->file = std::string(file);
    doc->text = std::string(text);
    const pugi::xml_parse_result r =
        doc->xml.load_buffer(doc->text.data(), doc->text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        errors.push_back({doc->file, LineOfOffset(doc->text, r.offset), r.description()});
        return false;
    }
    // The list may already hold errors from other files, so success is judged by whether it grew.
    const size_t before = errors.size();
    const pugi::xml_node root = doc->xml.document_element();
    std::vector<pugi::xml_node> entries;
    // A <Layouts> root is just a wrapper for several entries; any other root is taken as the
    // single entry itself.
    if (std::string_view(root.name()) == "Layouts") {
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            if (n.type() == pugi::node_element) entries.push_back(n);
        }
    } else {
        entries.push_back(root);
    }
    // Entries keep this raw pointer. It stays good when doc moves into docs_ below, as only the
    // owning pointer moves and not the Doc.
    const Doc* d = doc.get();
    for (const pugi::xml_node& n : entries) {
        const std::string_view tag = n.name();
        const std::string name = n.attribute("name").value();
        const int line = d->Line(n);
        if (tag != "Layout" && tag != "Template") {
            errors.push_back({d->file, line, "expected <Layout> or <Template>, not <" + std::string(tag) + ">"});
            continue;
        }
        if (name.empty()) {
            errors.push_back({d->file, line, "<" + std::string(tag) + "> needs a name"});
            continue;
        }
        int roots = 0;
        // Only elements are counted, so text beside the root does no harm. BuildNode's callers
        // rely on there being exactly one.
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) roots += c.type() == pugi::node_element;
        if (roots != 1) {
            errors.push_back({d->file, line, "<" + std::string(tag) + " name=\"" + name +
                                                 "\"> holds one element (the root), not " + std::to_string(roots)});
            continue;
        }
        // Two separate tables, so a layout and a template may share a name.
        auto& table = tag == "Layout" ? layouts_ : templates_;
        // The first entry of a name wins, across files too, and the message tells where that one
        // stands.
        if (auto it = table.find(name); it != table.end()) {
            errors.push_back({d->file, line, std::string(tag == "Layout" ? "layout" : "template") + " \"" + name +
                                                 "\" is given twice (first in " + it->second.doc->file + ":" +
                                                 std::to_string(it->second.doc->Line(it->second.node)) + ")"});
            continue;
        }
        for (pugi::xml_attribute a : n.attributes()) {
            if (std::string_view(a.name()) != "name")
                errors.push_back({d->file, line, "unknown field \"" + std::string(a.name()) + "\" on <" +
                                                     std::string(tag) + ">"});
        }
        table.emplace(name, Entry{d, n});
    }
    docs_.push_back(std::move(doc));
    return errors.size() == before;
}

bool LayoutLibrary::HasLayout(std::string_view name) const { return layouts_.find(name) != layouts_.end(); }
bool LayoutLibrary::HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

std::vector<std::string> LayoutLibrary::LayoutNames() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : layouts_) out.push_back(k);
    return out;
}

std::vector<std::string> LayoutLibrary::TemplateNames() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : templates_) out.push_back(k);
    return out;
}

namespace {

// The rectangle and the element flags every element tag takes.
void ReadRect(Element& e, Fields& f) {
    // Also runs for a <Use>, over what the template's root has already set, so the present values
    // serve as fallbacks. The order matters: SetAnchor overwrites pivot and position, so pos,
    // anchorMin, anchorMax and pivot have to come after it.
    if (std::optional<std::string> a = f.Text("anchor")) {
        Anchor anchor;
        if (AnchorFromName(*a, anchor)) {
            const Vec2 keep = e.size;
            e.SetAnchor(anchor, f.Float("inset", 0));
            if (anchor != Anchor::Stretch) e.size = keep;
        } else {
            f.Error("anchor=\"" + *a + "\" is none of center, top, bottom, left, right, top-left, top-right, "
                    "bottom-left, bottom-right, stretch");
        }
    } else if (f.Has("inset")) {
        f.Error("inset needs an anchor");
        // Marked so that it is not reported a second time as an unknown field.
        f.MarkRead("inset");
    }
    if (f.Has("size")) {
        const Vec2 s = f.Vector2("size", e.size);
        // Between distinct anchors the given size is added to what the anchor left: a stretch with
        // inset 5 has size (-10, -10), and size="0,-20" makes it (-10, -30). The test sees the
        // anchors as they are now, before anchorMin and anchorMax are read.
        e.size = e.anchorMin == e.anchorMax ? s : e.size + s;
    }
    const Vec2 offset = f.Vector2("pos", {0, 0});
    // Added rather than assigned, so it shifts the element from its inset: top-right with inset 5
    // and pos="-10,0" ends at (-15, -5).
    e.position = e.position + offset;
    e.anchorMin = f.Vector2("anchorMin", e.anchorMin);
    e.anchorMax = f.Vector2("anchorMax", e.anchorMax);
    e.pivot = f.Vector2("pivot", e.pivot);
    e.node().localPosition.z = f.Float("z", e.node().localPosition.z);
    const Vec2 sc = f.Vector2("scale", {e.node().localScale.x, e.node().localScale.y});
    e.node().localScale = {sc.x, sc.y, 1};
    if (f.Has("active")) e.SetActive(f.Bool("active", true));
    e.focusScope = f.Bool("focusScope", e.focusScope);
    e.defaultFocus = f.Text("defaultFocus", e.defaultFocus);
    e.MarkLayoutDirty();
}

void ReadImage(Element& e, Fields& f) {
    Image& img = AddImage(e, f.SpriteField("sprite"));
    Color c = f.Colour("color", img.color());
    // Read after the colour, so alpha replaces the alpha that color gave, and without it that one
    // stays.
    c.a = f.Float("alpha", c.a);
    img.SetColor(c);
    img.SetEnabled(f.Bool("enabled", true));
    // No size given: the sprite's own (an image with neither stays 0 x 0).
    if (!f.Has("size") && e.anchorMin == e.anchorMax) img.SetNativeSize();
}

// BuildNode has put the image on the element before this. Looks that the layout does not name stay
// null.
void ReadButton(Element& e, Fields& f) {
    Button& b = e.Add<Button>();
    b.highlightedSprite = f.SpriteField("highlighted");
    b.pressedSprite = f.SpriteField("pressed");
    b.disabledSprite = f.SpriteField("disabled");
    b.interactable = f.Bool("interactable", true);
}

// The children are <State> and <Trigger> elements, each with its own Fields, so lineOf is passed
// in to report their errors at their own lines.
void ReadAnimator(Element& e, const pugi::xml_node& xml, Fields& f, const BuildContext& ctx,
                  const std::string& file, const std::function<int(const pugi::xml_node&)>& lineOf) {
    Animator& a = e.Add<Animator>();
    a.initial = f.Text("initial", "");
    a.enabled = f.Bool("enabled", true);
    for (pugi::xml_node c = xml.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        Fields cf(c, ctx, file, lineOf(c));
        const std::string_view tag = c.name();
        if (tag == "State") {
            const std::string name = cf.Text("name", "");
            if (name.empty()) cf.Error("<State> needs a name");
            Animator::State s;
            s.frames = cf.SpriteList("sprites");
            // Zero or negative steps are raised to 1, so a frame lasts at least one step.
            s.stepsPerFrame = std::max(1, cf.Int("steps", 1));
            s.loop = cf.Bool("loop", true);
            s.next = cf.Text("next", "");
            // The fields of a nameless state are still read above, so they are not reported as
            // unknown on top of the missing name.
            if (!name.empty()) a.AddState(name, std::move(s));
        } else if (tag == "Trigger") {
            const std::string name = cf.Text("name", ""), to = cf.Text("to", "");
            if (name.empty() || to.empty()) cf.Error("<Trigger> needs a name and a state to go to");
            else a.AddTrigger(name, to, cf.Text("from", ""));
        } else {
            cf.Error("<Animator> holds <State> and <Trigger>, not <" + std::string(tag) + ">");
            continue;
        }
        for (const std::string& u : cf.Unread()) cf.Error("unknown field \"" + u + "\" on <" + std::string(tag) + ">");
    }
    // Checked after the loop because initial may name a state written anywhere among the children.
    if (!a.initial.empty() && !a.HasState(a.initial)) f.Error("<Animator> has no state \"" + a.initial + "\"");
}

}  // namespace

// Builds one XML element under parent, then its children and components. Null means that this
// element was refused and the reason reported. The entry supplies the file and line for messages,
// so it changes to the template's own entry inside a <Use>.
Element* LayoutLibrary::BuildNode(const Entry& entry, const pugi::xml_node& xml, Node& parent, BuildContext& ctx,
                                  int depth) const {
    const Doc& doc = *entry.doc;
    const std::string tag = xml.name();
    Fields f(xml, ctx, doc.file, doc.Line(xml));
    auto reportUnread = [&](Fields& fields, const std::string& t) {
        for (const std::string& u : fields.Unread()) fields.Error("unknown field \"" + u + "\" on <" + t + ">");
    };
    Element* e = nullptr;
    if (tag == "Use") {
        // Build starts at depth 0, so 24 expansions may nest and a <Use> inside the innermost is
        // refused.
        if (depth >= kMaxDepth) {
            f.Error("templates nest deeper than " + std::to_string(kMaxDepth) + " (a template that uses itself?)");
            return nullptr;
        }
        const std::string templ = f.Text("template", "");
        auto it = templates_.find(templ);
        if (templ.empty() || it == templates_.end()) {
            f.Error(templ.empty() ? "<Use> needs a template" : "no template named \"" + templ + "\"");
            return nullptr;
        }
        // LoadText let the entry in with exactly one element child; it is usually the first child,
        // otherwise the search finds it.
        const pugi::xml_node root = it->second.node.first_child().type() == pugi::node_element
                                        ? it->second.node.first_child()
                                        : it->second.node.find_child([](const pugi::xml_node& n) {
                                              return n.type() == pugi::node_element;
                                          });
        // A template inside itself, however deep, would build without end (and one that uses
        // itself twice doubles at every level): refused at once.
        if (std::find(expanding_.begin(), expanding_.end(), templ) != expanding_.end()) {
            f.Error("template \"" + templ + "\" uses itself");
            return nullptr;
        }
        // expanding_ lists the templates being built right now, outermost first. The pop below
        // must match this push, or a later use of the same template would be refused as recursive.
        expanding_.push_back(templ);
        e = BuildNode(it->second, root, parent, ctx, depth + 1);
        expanding_.pop_back();
        if (!e) return nullptr;
        // The name and rectangle on the <Use> are applied after the template's root is built, so
        // they override what the template says.
        if (std::optional<std::string> n = f.Text("name")) e->node().SetName(*n);
        ReadRect(*e, f);
    } else if (IsElementTag(tag)) {
        // Without a name the element is called after its tag, which is what a path lookup then has
        // to use.
        e = &Element::Create(f.Text("name", tag), &parent);
        if (tag == "Canvas") {
            // A canvas takes its rectangle from the screen, so ReadRect is not called for it, and
            // fields such as anchor or size on it are reported as unknown.
            Canvas& c = e->Add<Canvas>();
            c.sortingOrder = f.Int("sortingOrder", 0);
            c.navigation = f.Bool("navigation", false);
            e->defaultFocus = f.Text("defaultFocus", "");
            if (std::optional<std::string> a = f.Text("active")) e->SetActive(f.Bool("active", true));
        } else {
            ReadRect(*e, f);
            if (tag == "Image" || tag == "Button") ReadImage(*e, f);
            if (tag == "Button") ReadButton(*e, f);
        }
    } else {
        f.Error("<" + tag + "> is not an element here");
        return nullptr;
    }
    // Images take hits unless the layout says otherwise.
    if (tag != "Canvas") e->raycastTarget = f.Bool("raycast", e->raycastTarget);
    // Must stay after the last read of f: a field read further down would be reported as unknown.
    reportUnread(f, tag);

    // For a <Use> these are the children written inside the <Use> itself; they are added to the
    // template's root after the template's own children.
    for (pugi::xml_node c = xml.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::string ctag = c.name();
        if (IsElementTag(ctag)) {
            // The result is not needed: a child that fails has reported why, and its siblings are
            // still built.
            BuildNode(entry, c, e->node(), ctx, depth);
            continue;
        }
        Fields cf(c, ctx, doc.file, doc.Line(c));
        // Handled here rather than by a factory because it needs the child XML, while a factory is
        // given only the element and the fields.
        if (ctag == "Animator") {
            ReadAnimator(*e, c, cf, ctx, doc.file, [&doc](const pugi::xml_node& n) { return doc.Line(n); });
        } else if (const ComponentRegistry::Factory* factory = ComponentRegistry::Find(ctag)) {
            // A factory that returns false has refused the component, so its unread fields are not
            // reported as well.
            if (!(*factory)(*e, cf)) continue;
        } else {
            cf.Error("no component or element named <" + ctag + ">");
            continue;
        }
        reportUnread(cf, ctag);
    }
    return e;
}

namespace {
// What was just built is laid out at once for the current screen, so the code that builds a
// screen reads real rectangles and positions.
Element* LayOut(Element* e) {
    // BuildNode gives null for a refused root, and this passes it on to the caller.
    if (!e) return nullptr;
    if (Canvas* c = e->Get<Canvas>()) {
        // Uses the fit of the UI system's last step or layout, so one must have run before for the
        // rectangles to match the window.
        c->Layout(UiSystem::fit());
    } else if (Element* p = e->ParentElement()) {
        // Only the new subtree is laid out. It takes the parent's size from the parent's last
        // layout, so that parent must have been laid out already.
        e->Layout(p->Size());
    } else if (Canvas* under = e->canvas()) {
        e->Layout(under->element().Size());
    }
    return e;
}
}  // namespace

// Takes ctx by value, so setting library does not change the caller's copy, while the errors
// pointer still leads to the caller's list. An unknown name is reported and gives null; the built
// element belongs to parent's tree.
Element* LayoutLibrary::Build(std::string_view name, Node& parent, BuildContext ctx) const {
    ctx.library = this;
    auto it = layouts_.find(name);
    if (it == layouts_.end()) {
        Report(ctx, "Layouts", 0, "no layout named \"" + std::string(name) + "\"");
        return nullptr;
    }
    pugi::xml_node root = it->second.node.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    return LayOut(BuildNode(it->second, root, parent, ctx, 0));
}

Element* LayoutLibrary::Instantiate(std::string_view templ, Node& parent, BuildContext ctx) const {
    ctx.library = this;
    auto it = templates_.find(templ);
    if (it == templates_.end()) {
        Report(ctx, "Layouts", 0, "no template named \"" + std::string(templ) + "\"");
        return nullptr;
    }
    pugi::xml_node root = it->second.node.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    // Starts at depth 1 because the template itself already counts as one expansion, just as if a
    // <Use> had led to it.
    return LayOut(BuildNode(it->second, root, parent, ctx, 1));
}

// Finds errors by really building each layout and template, so registered factories run here too
// and must be in place beforehand. The trees hang under a scratch node and are destroyed with it
// on return.
std::vector<LayoutError> LayoutLibrary::Check(const Atlas& atlas) const {
    std::vector<LayoutError> errors;
    BuildContext ctx{&atlas, &errors, this};
    std::unique_ptr<Node> scratch = Node::Make("check");
    for (const auto& [name, entry] : layouts_) Build(name, *scratch, ctx);
    // Templates are built on their own as well, so one that no layout uses is checked too.
    for (const auto& [name, entry] : templates_) Instantiate(name, *scratch, ctx);
    // A template used in several places says each thing once.
    std::vector<LayoutError> unique;
    for (LayoutError& e : errors) {
        // A fault inside a template turns up once for each place that uses it, with the same file,
        // line and message; the first is kept, and the order stays as found.
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const LayoutError& u) {
            return u.file == e.file && u.line == e.line && u.message == e.message;
        });
        if (!seen) unique.push_back(std::move(e));
    }
    return unique;
}

}  // namespace platform::ui
