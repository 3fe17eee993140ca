#pragma once
// The front end's own widgets: SpriteMovie (a numbered run of frames played into one image, one
// frame per game frame), Carousel (a holder of pages that eases from page to page) and the
// exit confirmation (AndroidQuit) that the title and the mode select ask before the app ends.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace tc {

class SpriteMovie {
  public:
    // Finds the sprite of a frame name: framesFolder followed by the padded frame number.
    using Resolver = std::function<const platform::Sprite*(const std::string& name)>;

    platform::ui::Image* img = nullptr;
    std::string framesFolder;
    int lastFrame = 0;
    int startDelay = 0;
    int endDelay = 0;
    int loopFrame = -1;
    std::vector<int> soundFrames;
    std::vector<std::string> soundNames;
    int leadingZeros = 1;
    bool paused = false;
    int count = -1;
    bool hasLooped = false;
    int endCount = 0;
    const platform::Sprite* loadedFrame = nullptr;
    std::map<int, std::string> soundEvents;
    Resolver resolve;

    // Builds soundEvents from the paired lists (pairs up to the shorter list, a later pair for a
    // frame replacing an earlier one) and remembers the image's sprite.
    void Start();
    // One game frame.
    void Update();
    // "05" for frame 5 with one leading zero.
    std::string FrameName(int frame) const;
    // The movie has shown its last frame and held it for endDelay (a movie that plays once).
    bool Finished() const { return count >= lastFrame && endCount <= 0; }

    // The resolver of an atlas: "<sheet><number>" is frame number of that sheet.
    static Resolver AtlasFrames(const platform::Atlas& atlas);
};

class Carousel {
  public:
    enum class State { IDLE = 0, TRAVELLING = 1 };

    int delay = 10;
    int page = 0;
    int minPage = 0;
    int maxPage = 3;
    // The width of a page (the screen's).
    float pageWidth = 160;
    State state = State::IDLE;

    // The holder is moved by hand; its pages are its children, in order. Only the page shown is
    // active while nothing moves, so the keyboard and the pad reach only what is on screen.
    void Attach(platform::Node& holder);
    void GotoPage(int n, bool animate);
    void Next();
    void Prev();
    void Update();

  private:
    void ShowPages(bool all);
    platform::Node* holder_ = nullptr;
    platform::Vec3 home_;
    platform::Vec3 from_, to_;
    int step_ = 0;
};

// The exit confirmation: a panel over the screen with the question, Yes and No. Yes flushes the
// stores and ends the app; No, Escape or pad B closes it.
class AndroidQuit {
  public:
    // Builds the panel (hidden) from the "quitConfirm" layout under parent.
    void Build(platform::Node& parent, const platform::Atlas& atlas);
    void Show();
    void Hide();
    bool shown() const;
    // Ends the application.
    static void Quit();
    // The question the panel asks ("quit" and the game's name; shown in capitals).
    static std::string Question();

    platform::ui::Element* root = nullptr;
};

// A sprite of the atlas by name, frame n ("name" alone is frame 0); null when there is none.
const platform::Sprite* AtlasSprite(const platform::Atlas& atlas, std::string_view name, size_t frame = 0);

}  // namespace tc
