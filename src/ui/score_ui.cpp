/*
 * Draws a number as a row of digit images, measured and placed afresh at each redraw. SetValue
 * stores the number and leads to UpdateDigits, which makes the images if there are none, picks a
 * digit set, adds up the widths and then places symbol and digits from left to right. SetVisible
 * and SetColor measure nothing: they act on what the last redraw left in shown_, imageMode_ and
 * color_. SetImage borrows the first digit image for a picture until a redraw takes it back.
 */
#include "ui/score_ui.h"

#include <algorithm>
#include <string>

namespace tc {

using platform::ui::Element;
using platform::ui::Image;

Element* ScoreUI::symbol() const {
    return symbolName.empty() ? nullptr : Element::Find(node(), symbolName);
}

void ScoreUI::Start() { EnsureDigits(); }

void ScoreUI::EnsureDigits() {
    if (made_) return;
    InitDigits();
    UpdateDigits();
}

// Makes blank images and draws nothing, so UpdateDigits has to follow. The old pointers in
// numbers_ go together with the children they point into.
void ScoreUI::InitDigits() {
    made_ = true;
    const Element* sym = symbol();
    for (const auto& c : node().children()) {
        if (!sym || c.get() != &sym->node()) c->Destroy();
    }
    numbers_.clear();
    for (int i = 0; i < maxDigits; ++i) {
        Element& d = Element::Create("digit" + std::to_string(i), &node());
        Image& img = platform::ui::AddImage(d);
        // Digits take no pointer hits, so a control beneath them can still get the press.
        d.raycastTarget = false;
        numbers_.push_back(&img);
    }
}

int ScoreUI::CurrentDigits() const { return int(std::to_string(value_).size()); }

// Before the images exist, EnsureDigits both makes and draws them, hence the early return: going
// on would redraw twice.
void ScoreUI::SetValue(int v) {
    value_ = std::max(v, 0);
    if (!made_) {
        EnsureDigits();
        return;
    }
    UpdateDigits();
}

// centreX is the middle of the image, not its left edge. The depth is written again after Layout
// so that it ends as offset.z whatever Layout does to the node.
void ScoreUI::Place(Image& img, float centreX) {
    Element& d = img.element();
    d.SetAnchor(platform::ui::Anchor::Center);
    d.position = {centreX, offset.y};
    d.node().localPosition.z = offset.z;
    d.Layout(element().Size());
    d.node().localPosition.z = offset.z;
}

void ScoreUI::UpdateDigits() {
    if (!made_) InitDigits();
    if (maxDigits == 0) return;
    // Only a redraw stopped by hiding is remembered for SetVisible to make up; one stopped by an
    // incomplete digit set is not.
    if (sprites.size() != 10 || !visible_) {
        for (Image* img : numbers_) img->SetEnabled(false);
        shown_ = 0;
        hiddenRedraw_ = !visible_;
        return;
    }
    hiddenRedraw_ = false;
    imageMode_ = false;
    // Padding comes before the length tests, so leading zeros count towards smallDigits: with
    // minDigits 3 and smallDigits 3, 7 becomes "007" and uses the small set.
    std::string text = std::to_string(value_);
    while (int(text.size()) < minDigits) text.insert(text.begin(), '0');
    // A number that does not fit shows the most that does: all nines.
    if (int(text.size()) > maxDigits) text.assign(size_t(maxDigits), '9');
    const bool small = smallDigits >= 1 && int(text.size()) >= smallDigits && smallSprites.size() == 10;
    inUse_ = small ? &smallSprites : &sprites;
    const auto& set = *inUse_;

    // Three digits 10 wide with tracking 2 make 3 * 10 + 2 * 2 = 34, so around offset.x 0 the row
    // starts at -17 and the centres fall at -12, 0 and 12.
    float total = 0;
    for (size_t i = 0; i < numbers_.size(); ++i) {
        Image& img = *numbers_[i];
        if (i < text.size()) {
            const platform::Sprite* s = set[size_t(text[i] - '0')];
            img.SetEnabled(true);
            img.SetSprite(s);
            img.SetNativeSize();
            total += s ? float(s->w) : 0;
        } else {
            img.SetEnabled(false);
        }
    }
    // There can be fewer images than digits when maxDigits was raised without a new InitDigits.
    const size_t shown = std::min(text.size(), numbers_.size());
    shown_ = int(shown);
    if (shown > 1) total += float(tracking) * float(shown - 1);
    Element* sym = symbol();
    // The symbol's own size when it has one (it may not be laid out yet), else its laid-out one.
    const float symWidth = !sym ? 0 : sym->anchorMin == sym->anchorMax ? sym->size.x : sym->Size().x;
    // The gap after the symbol is counted here and stepped over again below; both must change
    // together or the group leaves its centre.
    if (sym) total += symWidth + float(tracking);

    float x = offset.x - total / 2;
    if (sym) {
        sym->SetAnchor(platform::ui::Anchor::Center);
        sym->position = {x + symWidth / 2, offset.y};
        sym->Layout(element().Size());
        sym->node().localPosition.z = offset.z;
        x += symWidth + float(tracking);
    }
    for (size_t i = 0; i < shown; ++i) {
        Image& img = *numbers_[i];
        img.SetColor(color_);
        const float w = img.sprite() ? float(img.sprite()->w) : 0;
        Place(img, x + w / 2);
        x += w;
        if (i + 1 < shown) x += float(tracking);
    }
}

void ScoreUI::SetImage(const platform::Sprite* s) {
    if (!made_) InitDigits();
    imageMode_ = true;
    for (size_t i = 0; i < numbers_.size(); ++i) {
        Image& img = *numbers_[i];
        if (i == 0) {
            img.SetEnabled(true);
            img.SetSprite(s);
            img.SetNativeSize();
            Place(img, offset.x);
        } else {
            img.SetEnabled(false);
        }
    }
}

void ScoreUI::SetVisible(bool v) {
    visible_ = v;
    if (Element* sym = symbol()) {
        if (Image* img = sym->Get<Image>()) img->SetEnabled(v);
    }
    // A redraw skipped while hidden is done now.
    if (v && hiddenRedraw_) {
        UpdateDigits();
        return;
    }
    // The digits the last redraw drew come back, padding zeros included ("007" stays "007").
    const int current = imageMode_ ? 1 : shown_;
    // Images past the drawn count stay off: with two of five digits drawn, only 0 and 1 come back.
    for (size_t i = 0; i < numbers_.size(); ++i) numbers_[i]->SetEnabled(v && int(i) < current);
}

// The colour is kept even when there are no images yet or a picture is up, and the next full
// redraw gives it to the digits.
void ScoreUI::SetColor(platform::Color c) {
    color_ = c;
    if (numbers_.empty()) return;
    if (imageMode_) {
        numbers_[0]->SetColor(c);
        return;
    }
    for (Image* img : numbers_) img->SetColor(c);
}

void ScoreUI::SetAlpha(float a) {
    platform::Color c = color_;
    c.a = a;
    SetColor(c);
}

}  // namespace tc
