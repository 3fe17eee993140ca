/*
 * Shows the leaderboard bests or the achievements as a panel of text rows read from the local
 * services store. Install hooks the services' request for a screen to Show, which closes any open
 * overlay, builds the layout, fills it from Rows and keeps the result in current_. The close
 * button and the canvas's back handler both end in Close, which destroys the nodes and drops
 * current_. The rows are read once, when the panel opens, and do not follow later changes in the
 * store.
 */
#include "ui/service_overlays.h"

#include <algorithm>
#include <cctype>

#include "audio/sound_manager.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "services/game_services.h"
#include "services/local_services.h"
#include "services/services_config.h"
#include "ui/image_text.h"
#include "ui/components.h"
#include "ui/screen_host.h"

namespace tc {

namespace ui = platform::ui;

namespace {

constexpr float kRowHeight = 14;

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Null when the installed services are not the local ones or their store is not open; Rows and
// Show both treat that as nobody signed in.
const ServicesStore* Store() {
    auto* local = dynamic_cast<LocalServices*>(GameServices::installed());
    return local && local->store().open() ? &local->store() : nullptr;
}

}  // namespace

// Cuts by fixed positions and drops the seconds: "2024-03-05T14:07:59Z" gives "2024.03.05 14.07".
// Shorter text comes back unchanged, which also keeps substr from throwing on a start past the
// end.
std::string ServiceOverlay::ShowTime(std::string_view utc) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (utc.size() < 16) return std::string(utc);
    std::string out;
    out += std::string(utc.substr(0, 4)) + "." + std::string(utc.substr(5, 2)) + "." + std::string(utc.substr(8, 2));
    out += " " + std::string(utc.substr(11, 2)) + "." + std::string(utc.substr(14, 2));
    return out;
}

// Without a store the same rows come out, reading "none yet" or "locked", so the row count does
// not depend on being signed in.
std::vector<std::string> ServiceOverlay::Rows(Kind kind) {
    std::vector<std::string> rows;
    const ServicesStore* store = Store();
    const ServicesConfig& cfg = GameServices::inst().config();
    if (kind == Kind::LEADERBOARDS) {
        const std::pair<const char*, const std::string*> boards[] = {{"rooms", &cfg.leaderboardId},
                                                                     {"gold rooms", &cfg.paidLeaderboardId}};
        for (const auto& [label, id] : boards) {
            const std::optional<ServicesStore::Best> b = store ? store->BestOf(*id) : std::nullopt;
            rows.push_back(std::string(label) + " " +
                           (b ? std::to_string(b->score) + " " + ShowTime(b->utc) : std::string("none yet")));
        }
        return rows;
    }
    const std::vector<ServicesStore::Unlock> unlocks = store ? store->Unlocks() : std::vector<ServicesStore::Unlock>{};
    for (size_t i = 0; i < kAchievementCount; ++i) {
        // Rows follow the achievement index, and Show relies on that order to choose the icon
        // frame.
        const std::string_view id = cfg.AchievementId(int(i));
        auto it = std::find_if(unlocks.begin(), unlocks.end(),
                               [&](const ServicesStore::Unlock& u) { return u.achievement == id; });
        // Show looks for " locked" in this text to choose the icon, so the wording here and the
        // search there must change together.
        rows.push_back(Lower(std::string(kAchievementNames[i])) + " " +
                       (it == unlocks.end() ? std::string("locked") : ShowTime(it->utc)));
    }
    return rows;
}

// The old overlay is closed before the layout is looked up, so a failed build leaves none open and
// returns null.
ServiceOverlay* ServiceOverlay::Show(Kind kind, platform::Node& parent, const platform::Atlas& atlas) {
    Close();
    const ui::LayoutLibrary* lib = ui::LayoutLibrary::current;
    const char* layout = kind == Kind::LEADERBOARDS ? "leaderboardOverlay" : "achievementsOverlay";
    ui::Element* root = lib ? lib->Build(layout, parent, {&atlas, nullptr, nullptr}) : nullptr;
    if (!root) {
        platform::Log::Line(std::string("no layout \"") + layout + "\": the services screen is not shown",
                            platform::LogLevel::Warning);
        return nullptr;
    }
    auto o = std::make_unique<ServiceOverlay>();
    o->kind = kind;
    o->root = root;
    o->rows = Rows(kind);
    // This extra first row shifts the others down by one, which the icon index below takes back.
    if (!Store()) o->rows.insert(o->rows.begin(), "nobody is signed in");

    const platform::SpriteSheet* font = atlas.Find(kFontSprite);
    const platform::SpriteSheet* icons = atlas.Find("achievementIcons");
    ui::Element* holder = ui::Element::Find(root->node(), "Panel/Rows");
    if (holder) {
        // Positions run from the holder's centre: in a holder 140 high the first row's centre is
        // at 70 - 7 = 63 and the next at 49.
        const float top = holder->size.y / 2 - kRowHeight / 2;
        for (size_t i = 0; i < o->rows.size(); ++i) {
            ui::Element& row = ui::Element::Create("row" + std::to_string(i), &holder->node());
            // Achievement rows leave 18 units at the left for the icon. In a holder 200 wide the
            // row is 182 wide, centred at 9, and spans -82 to 100, while the 12-wide icon spans
            // -100 to -88.
            row.SetSize({holder->size.x - (kind == Kind::ACHIEVEMENTS ? 18.f : 0.f), kRowHeight});
            row.position = {kind == Kind::ACHIEVEMENTS ? 9.f : 0.f, top - kRowHeight * float(i)};
            ImageText& text = row.Add<ImageText>();
            if (font) text.fontList.sprites = {font->frames.begin(), font->frames.end()};
            text.style.alignHoriz = AlignHoriz::LEFT;
            text.SetText(o->rows[i]);
            if (kind == Kind::ACHIEVEMENTS && o->rows[i] != "nobody is signed in") {
                // With the signed-out line on top, row 1 belongs to achievement 0; with a store,
                // row and achievement index are equal.
                const size_t n = i - (Store() ? 0 : 1);
                const bool locked = o->rows[i].find(" locked") != std::string::npos;
                ui::Element& icon = ui::Element::Create("icon" + std::to_string(i), &holder->node());
                icon.SetSize({12, 12});
                icon.position = {-holder->size.x / 2 + 6, top - kRowHeight * float(i)};
                // Locked achievements share one picture. An unlocked one takes its own frame, or
                // the test sprite when the sheet is missing or too short.
                const platform::Sprite* s = locked ? &atlas.FrameOrTest("achievementLocked")
                                                   : (icons && n < icons->frames.size() ? icons->frames[n]
                                                                                        : &atlas.testSprite());
                ui::AddImage(icon, s).element().raycastTarget = false;
            }
        }
    }
    // The listener captures nothing and reaches the overlay through current_, so it holds no
    // pointer that could outlive the panel.
    if (ui::Element* close = ui::Element::Find(root->node(), "Panel/CloseButton"))
        if (ui::Button* b = close->Get<ui::Button>()) b->AddListener([] {
                SoundManager::UIBackButtonSound();
                Close();
            });
    if (ui::Canvas* c = root->Get<ui::Canvas>()) c->onBack = [] {
        SoundManager::UIBackButtonSound();
        Close();
    };
    // The rows and icons were added after Build, so the layout has to run again to take them in.
    root->MarkLayoutDirty();
    current_ = std::move(o);
    return current_.get();
}

void ServiceOverlay::Close() {
    if (!current_) return;
    // The root may have gone already with its scene, in which case only the record is left to
    // drop.
    if (ui::Element::Alive(current_->root)) current_->root->node().Destroy();
    current_.reset();
}

// Drops the record without destroying the nodes, unlike Close.
void ServiceOverlay::ResetClassState() {
    current_.reset();
}

// The host is looked up at each request, so Install may run before there is one; the atlas pointer
// is captured now and must stay valid. A screen name other than "achievements" opens the
// leaderboards.
void ServiceOverlay::Install(const platform::Atlas* atlas) {
    LocalServices::showScreen = [atlas](std::string_view screen) {
        ScreenHost* host = ScreenHost::inst;
        if (!host || !host->stage || !atlas) return;
        Show(screen == "achievements" ? Kind::ACHIEVEMENTS : Kind::LEADERBOARDS, host->stage->sceneRoot(), *atlas);
    };
}

}  // namespace tc
