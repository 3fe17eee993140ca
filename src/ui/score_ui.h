#pragma once
// A number drawn from ten digit sprites, centred on a point: scores, coin counts, the level
// number, prices and charges. Optionally a symbol (a coin, say) goes in front, and a smaller digit
// set takes over for long numbers. The digit images are child elements "digit0", "digit1", ...
// made when the widget starts (or at its first redraw, whichever is first).
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sprite.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace tc {

class ScoreUI : public platform::ui::Component {
  public:
    // --- fields (set before the first redraw, or call InitDigits after changing maxDigits) ---
    int minDigits = 1;    // padded with leading zeros to this many digits
    int maxDigits = 2;    // digit images; a longer number shows maxDigits nines
    int tracking = 2;     // gap between digits and after the symbol, in UI units
    int smallDigits = 0;  // from this many digits on the small set is used (0: never)
    std::vector<const platform::Sprite*> sprites;       // the digit set, index = digit
    std::vector<const platform::Sprite*> smallSprites;  // the small set
    // The name of a child element whose image is drawn before the digits ("" none).
    std::string symbolName;
    platform::Vec3 offset;  // the centre of the drawn group, in the widget's own coordinates

    // --- properties ---
    int value() const { return value_; }
    // Stores max(v, 0) and redraws.
    void SetValue(int v);
    bool visible() const { return visible_; }
    // Shows or hides the symbol and the digits the last redraw drew (leading zeros included);
    // no redraw, except of one skipped while hidden.
    void SetVisible(bool v);
    platform::Color color() const { return color_; }
    // Recolours the digits (in image mode only the picture).
    void SetColor(platform::Color c);
    void SetAlpha(float a);
    bool imageMode() const { return imageMode_; }

    // Destroys every child except the symbol and makes maxDigits digit images.
    void InitDigits();
    // Redraws: pads the number (or shows nines when it does not fit), picks the digit set, sizes and places the digits and the
    // symbol so the group is centred on offset.
    void UpdateDigits();
    // Shows one picture at offset in place of the digits, until the next redraw.
    void SetImage(const platform::Sprite* s);
    // Replaces the digit set; shown at the next redraw.
    void SetSprites(std::vector<const platform::Sprite*> s) { sprites = std::move(s); }
    // Decimal digits of value, without leading zeros (0 has one).
    int CurrentDigits() const;

    const std::vector<platform::ui::Image*>& numbers() const { return numbers_; }
    platform::ui::Element* symbol() const;
    // The digit set of the last redraw.
    const std::vector<const platform::Sprite*>* digitSet() const { return inUse_; }

    void Start() override;

  private:
    void EnsureDigits();
    void Place(platform::ui::Image& img, float centreX);
    int value_ = 0;
    bool visible_ = true;
    bool imageMode_ = false;
    bool made_ = false;
    bool hiddenRedraw_ = false;  // the last redraw stopped because the widget was hidden
    int shown_ = 0;              // digits the last redraw drew
    platform::Color color_ = platform::Color::White();
    std::vector<platform::ui::Image*> numbers_;
    const std::vector<const platform::Sprite*>* inUse_ = nullptr;
};

}  // namespace tc
