#pragma once
// Screen layouts as XML files (assets/Layouts/*.xml; the format is in assets/Layouts/README.md):
// a tree of elements with names, sprites by name, sizes, anchors and component fields, and
// templates instantiated by name. LayoutLibrary reads the files with pugixml and builds them into
// element trees; every error names the file and line ("Layouts/title.xml:12: no sprite named
// \"titleLogo\"").
//
// Components that a layout names (<ScoreUI .../>, <RollOverDip .../>) come from the component
// registry: the game registers a factory per type name at start-up; the factory reads its fields
// from a Fields view of the element's attributes, and asks Fields for sprites, colours, numbers.
// A field the factory does not read is reported as unknown, so a misspelt field is an error too.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/assets.h"
#include "platform/atlas.h"
#include "platform/node.h"
#include "platform/ui/element.h"

namespace platform::ui {

struct LayoutError {
    std::string file;  // asset path of the layout
    int line = 0;      // 1-based; 0 when the error is not at a line
    std::string message;
    // "file:line: message"
    std::string Format() const;
};

class LayoutLibrary;

// What a build needs: sprites come from the atlas; errors go to the list (null: to the log,
// as warnings). A build never stops at an error: what cannot be resolved is left out (an unknown
// sprite shows the test sprite, an unknown template or component adds nothing) and reported.
struct BuildContext {
    const Atlas* atlas = nullptr;
    std::vector<LayoutError>* errors = nullptr;
    const LayoutLibrary* library = nullptr;  // templates (set by the library's own builds)
};

// The attributes of one layout element as a factory sees them. Every getter marks the attribute as
// read; when the factory returns, attributes nobody read are reported as unknown fields.
class Fields {
  public:
    Fields(const pugi::xml_node& node, const BuildContext& ctx, std::string file, int line);
    ~Fields();
    bool Has(std::string_view name) const;
    std::optional<std::string> Text(std::string_view name);
    std::string Text(std::string_view name, std::string_view fallback);
    // Numbers, booleans ("true"/"false", "1"/"0", "on"/"off"), vectors "x,y" or "x,y,z" and
    // colours ("#RRGGBB" or "#RRGGBBAA"); a value that does not read is reported and the
    // fallback returned.
    float Float(std::string_view name, float fallback);
    int Int(std::string_view name, int fallback);
    bool Bool(std::string_view name, bool fallback);
    Vec2 Vector2(std::string_view name, Vec2 fallback);
    Vec3 Vector3(std::string_view name, Vec3 fallback);
    Color Colour(std::string_view name, Color fallback);
    // A sprite by name: "name" is the first frame, "name#3" frame 3 (as the atlas names frames).
    // An unknown name is reported and gives the atlas's test sprite; an absent attribute gives
    // null quietly.
    const platform::Sprite* SpriteField(std::string_view name);
    // Every frame of a sprite list by name ("digitsLarge" gives its 10 frames), or a
    // comma-separated list of sprite names; unknown names are reported and left out.
    std::vector<const platform::Sprite*> SpriteList(std::string_view name);
    // Reports an error at this element's line.
    void Error(const std::string& message) const;
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const BuildContext& context() const { return ctx_; }

    // Names of attributes not read so far (the builder reports them).
    std::vector<std::string> Unread() const;
    void MarkRead(std::string_view name);

  private:
    const platform::Sprite* Lookup(std::string_view text, std::string_view field) const;
    pugi::xml_node node_;
    const BuildContext& ctx_;
    std::string file_;
    int line_;
    std::vector<std::string> read_;
};

// Component factories by the element name a layout uses for them. A factory adds its component
// to the element (reading its fields) and may return false after reporting an error.
class ComponentRegistry {
  public:
    using Factory = std::function<bool(Element&, Fields&)>;
    // Replaces any factory of that name.
    static void Register(const std::string& type, Factory f);
    static const Factory* Find(std::string_view type);
    static std::vector<std::string> Types();
    // Forgets every factory (tests).
    static void Clear();
};

class LayoutLibrary {
  public:
    // Reads every .xml file under the asset folder (default "Layouts"). Files that do not parse,
    // and layout or template names given twice, are reported and left out; returns whether
    // there was no error.
    bool LoadFolder(const Assets& assets, std::vector<LayoutError>& errors, std::string_view folder = "Layouts");
    // Reads one file's text (file names it in errors).
    bool LoadText(std::string_view text, std::string_view file, std::vector<LayoutError>& errors);

    bool HasLayout(std::string_view name) const;
    bool HasTemplate(std::string_view name) const;
    std::vector<std::string> LayoutNames() const;
    std::vector<std::string> TemplateNames() const;

    // Builds the screen layout named name under parent and returns its root element (for a
    // <Canvas> root, the canvas's element), laid out at once for the current screen
    // (UiSystem::fit()). Null when there is no such layout (one error). Components have not
    // started yet: they start at the next UI step.
    Element* Build(std::string_view name, Node& parent, BuildContext ctx) const;
    // Builds a template by name under parent; its root is returned (null: no such template).
    Element* Instantiate(std::string_view templ, Node& parent, BuildContext ctx) const;

    // Builds every layout and template into a scratch tree against the atlas, and returns every
    // error: unknown sprites, templates, component types and fields, bad values (--check-assets).
    std::vector<LayoutError> Check(const Atlas& atlas) const;

    // The library the game loaded at start-up (null before).
    static const LayoutLibrary* current;

    LayoutLibrary();
    ~LayoutLibrary();
    LayoutLibrary(LayoutLibrary&&) noexcept;
    LayoutLibrary& operator=(LayoutLibrary&&) noexcept;

  private:
    struct Doc;
    struct Entry {
        const Doc* doc;
        pugi::xml_node node;
    };
    Element* BuildNode(const Entry& e, const pugi::xml_node& xml, Node& parent, BuildContext& ctx, int depth) const;
    std::vector<std::unique_ptr<Doc>> docs_;
    std::map<std::string, Entry, std::less<>> layouts_;
    std::map<std::string, Entry, std::less<>> templates_;
    mutable std::vector<std::string> expanding_;  // the templates being built, outermost first
};

// The 1-based line of a byte offset in text.
int LineOfOffset(std::string_view text, ptrdiff_t offset);

}  // namespace platform::ui
