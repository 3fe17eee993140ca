/*
 * Builds the game's own UI components from the fields of a layout. RegisterUiComponents ties each
 * component name to a factory, which adds the component to the element and then sets its members
 * from the fields, mostly passing the member's current value as the fallback so that an absent
 * field keeps the default. The helpers at the top turn field text into name lists, sprite lists
 * and enum values, and report bad sprite names, digit counts and enum names through the Fields
 * object.
 */
#include "ui/components.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/layout.h"
#include "ui/image_text.h"
#include "ui/pop_up.h"
#include "ui/score_ui.h"
#include "ui/small_widgets.h"

namespace tc {
namespace {

using platform::ui::ComponentRegistry;
using platform::ui::Element;
using platform::ui::Fields;

// Splits at commas, trims spaces and tabs and drops blank items: "a, ,b c" gives "a" and "b c",
// and an empty text gives an empty list.
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t a = item.find_first_not_of(" \t"), b = item.find_last_not_of(" \t");
        if (a != std::string::npos) out.push_back(item.substr(a, b - a + 1));
    }
    return out;
}

// Every frame of a sprite list of the atlas by name, or an error naming what wanted it.
std::vector<const platform::Sprite*> Named(Fields& f, const char* sprite, const std::string& forWhat) {
    const platform::Atlas* atlas = f.context().atlas;
    // Without an atlas the list is empty and no error is reported; only a name the atlas lacks, or
    // one without frames, is an error.
    if (!atlas) return {};
    const platform::SpriteSheet* sheet = atlas->Find(sprite);
    if (!sheet || sheet->frames.empty()) {
        f.Error(std::string("no sprite named \"") + sprite + "\" (" + forWhat + ")");
        return {};
    }
    return {sheet->frames.begin(), sheet->frames.end()};
}

// A list of exactly ten digit sprites, or an error; fallback (a sprite list name) when the field
// is absent and there is one.
std::vector<const platform::Sprite*> Digits(Fields& f, const char* field, const char* fallback = nullptr) {
    // A field that is present wins over the fallback, even when its list turns out empty.
    std::vector<const platform::Sprite*> s =
        !f.Has(field) && fallback ? Named(f, fallback, std::string("the digits of <ScoreUI>")) : f.SpriteList(field);
    // An empty list passes, because the small digits are optional and have no fallback.
    if (!s.empty() && s.size() != 10)
        f.Error(std::string(field) + " has " + std::to_string(s.size()) + " sprites; a digit set has 10");
    return s;
}

// Sets out from the position of the field's text in names, so names must follow the enum's order
// with values 0, 1 and 2: "bottom" in the vertical list is found at i = 2 and becomes E(2). An
// absent field counts as success and, like an unknown name, leaves out unchanged.
template <typename E>
bool ReadAlign(Fields& f, const char* field, E& out, const char* const (&names)[3]) {
    std::optional<std::string> t = f.Text(field);
    if (!t) return true;
    for (int i = 0; i < 3; ++i) {
        if (*t == names[i]) {
            out = E(i);
            return true;
        }
    }
    f.Error(std::string(field) + "=\"" + *t + "\" is none of " + names[0] + ", " + names[1] + ", " + names[2]);
    return false;
}

bool MakeScoreUI(Element& e, Fields& f) {
    ScoreUI& s = e.Add<ScoreUI>();
    s.minDigits = f.Int("minDigits", s.minDigits);
    s.maxDigits = f.Int("maxDigits", s.maxDigits);
    s.tracking = f.Int("tracking", s.tracking);
    s.smallDigits = f.Int("smallDigits", s.smallDigits);
    s.sprites = Digits(f, "sprites", kDigitsSprite);
    s.smallSprites = Digits(f, "smallSprites");
    s.symbolName = f.Text("symbol", "");
    s.offset = f.Vector3("offset", s.offset);
    // The colour comes first and alpha then replaces only its fourth part; without an alpha field
    // the colour keeps its own.
    platform::Color c = f.Colour("color", s.color());
    c.a = f.Float("alpha", c.a);
    s.SetColor(c);
    if (f.Has("visible")) s.SetVisible(f.Bool("visible", true));
    // A value that is absent or 0 makes no SetValue call; any other is set last, after the digit
    // limits and sprites.
    const int value = f.Int("value", 0);
    if (value != 0) s.SetValue(value);
    return true;
}

bool MakeImageText(Element& e, Fields& f) {
    ImageText& t = e.Add<ImageText>();
    static const char* const kH[3] = {"left", "center", "right"};
    static const char* const kV[3] = {"top", "center", "bottom"};
    // The results are ignored on purpose of keeping the text: a misspelt alignment is reported,
    // the default stays and the component is still made.
    ReadAlign(f, "alignHoriz", t.style.alignHoriz, kH);
    ReadAlign(f, "alignVert", t.style.alignVert, kV);
    t.style.tracking = f.Float("tracking", t.style.tracking);
    t.style.lineSpacing = f.Float("lineSpacing", t.style.lineSpacing);
    t.style.wordWrap = f.Bool("wordWrap", t.style.wordWrap);
    t.style.whitespaceLength = f.Float("whitespaceLength", t.style.whitespaceLength);
    t.style.border = f.Float("border", t.style.border);
    t.color = f.Colour("color", t.color);
    t.spriteInserts = f.SpriteList("inserts");
    if (f.Has("font")) {
        t.fontList.sprites = f.SpriteList("font");
    } else {
        // The game's font unless the layout names another.
        t.fontList.sprites = Named(f, kFontSprite, "the font of <ImageText>");
    }
    // Laid out when it starts, in its laid-out rectangle.
    const std::string text = f.Text("text", "text");
    t.SetVisible(f.Bool("visible", true));
    // The text goes in after the style, colour, inserts and font are set; a layout without a text
    // field shows the word "text".
    t.SetText(text);
    return true;
}

bool MakeRollOverDip(Element& e, Fields& f) {
    RollOverDip& d = e.Add<RollOverDip>();
    d.targetPath = f.Text("target", "");
    d.offset = f.Vector3("offset", d.offset);
    return true;
}

bool MakePopUpLook(Element& e, Fields& f) {
    PopUpLook& p = e.Add<PopUpLook>();
    static const char* const kTransit[3] = {"SLIDE", "EXPAND", "SLIDE_UP"};
    p.closingButton = f.Text("closingButton", "");
    // Unlike the alignments of ImageText, an unknown transit name makes the factory itself return
    // false.
    return ReadAlign(f, "transit", p.transit, kTransit);
}

bool MakeFadeImages(Element& e, Fields& f) {
    FadeImages& d = e.Add<FadeImages>();
    d.frames = f.Int("frames", d.frames);
    // Both lists are kept as path text; no element is looked up here.
    d.imagePaths = Names(f.Text("images", ""));
    d.animatorPaths = Names(f.Text("animators", ""));
    return true;
}

}  // namespace

// The strings are the names layouts use and need not match the class: "PopUp" makes a PopUpLook.
// Renaming one breaks the layouts that use it.
void RegisterUiComponents() {
    ComponentRegistry::Register("ScoreUI", MakeScoreUI);
    ComponentRegistry::Register("ImageText", MakeImageText);
    ComponentRegistry::Register("RollOverDip", MakeRollOverDip);
    // Takes no fields, so a lambda that only adds the component is enough; FPS and FrameSkip do
    // the same.
    ComponentRegistry::Register("RollOverOut", [](Element& e, Fields&) {
        e.Add<RollOverOut>();
        return true;
    });
    ComponentRegistry::Register("FadeImages", MakeFadeImages);
    ComponentRegistry::Register("PopUp", MakePopUpLook);
    ComponentRegistry::Register("FPS", [](Element& e, Fields&) {
        e.Add<FPS>();
        return true;
    });
    ComponentRegistry::Register("FrameSkip", [](Element& e, Fields&) {
        e.Add<FrameSkip>();
        return true;
    });
}

}  // namespace tc
