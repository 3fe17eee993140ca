#pragma once
// The window back end: an SDL2 window and renderer that draws the stage's camera view with
// nearest-neighbour sampling, input from SDL's event stream, and the SDL2_mixer audio device.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/input_script.h"
#include "platform/sdl/sdl_input.h"

namespace platform::sdl {

// How the world reaches the window.
enum class DrawPath {
    // Sprites are drawn at one texel per world unit into a texture the size of the view, which is
    // then scaled onto the window in one copy. Much faster with the software renderer.
    WorldTexture,
    // Every sprite is scaled onto the window as it is drawn. Gives the same picture; kept for
    // renderers without target textures and for measuring.
    Direct,
};

struct SdlOptions {
    int width = 480, height = 852;  // window size in pixels
    bool hidden = false;            // no window on screen (tests); it still draws and reads back
    // With a path: after frame screenshotAfterFrames (counted from 1; 0 counts as 1) is drawn,
    // what the window shows is written there as a PNG and the next Pump asks to quit. Such a run
    // steps exactly once per frame and as fast as it can, so the picture does not depend on timing.
    std::string screenshotPath;
    long long screenshotAfterFrames = 0;
    // An SDL render driver by name ("software", "opengl", ...); empty lets SDL choose.
    std::string renderDriver;
    std::string title = "Tilecrypt";
    DrawPath drawPath = DrawPath::WorldTexture;
    // Pump waits until the next step is due, so the loop draws 30 frames a second instead of
    // spinning. Off, each Pump reports the real time that passed, however little, and never waits
    // (the browser's frame callback paces the loop).
    bool paced = true;
    // Each Pump reports exactly one step of time (benchmarks; implied by a screenshot run).
    bool fixedStep = false;
    // The camera's orthographic size follows the window's pixel size (FitOrthographicSize).
    bool fitCamera = true;
};

class SdlBackend : public Backend {
public:
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    double Pump(Input& input, AppEvents& events) override;
    // Also reports the window's pixel size into stage.camera (and, with fitCamera, its size).
    void Present(Stage& stage) override;
    // The SDL2_mixer device; a silent one when there is no sound card.
    std::unique_ptr<AudioDevice> CreateAudioDevice() override;
    bool headless() const override { return false; }
    // The renderer's output size (kept up to date on every resize event).
    bool ScreenPixels(int& width, int& height) const override {
        width = pixelW_;
        height = pixelH_;
        return options_.fitCamera && pixelW_ > 0 && pixelH_ > 0;
    }

    // The pixels of the next frame Present draws are kept (RGBA, top row first); tests read them.
    void CaptureNextFrame() { captureNext_ = true; }
    const std::vector<uint8_t>& capturedPixels() const { return captured_; }
    int capturedWidth() const { return capturedW_; }
    int capturedHeight() const { return capturedH_; }

    // The screenshot run: written (or failed, with the reason) after its frame.
    bool screenshotWritten() const { return screenshotWritten_; }
    const std::string& screenshotError() const { return screenshotError_; }

    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    long long framesPresented() const { return frames_; }
    bool fullscreen() const;
    void SetFullscreen(bool on);
    DrawPath drawPath() const { return path_; }
    // Draw with the other path from now on (measuring); WorldTexture only if the renderer can.
    void SetDrawPath(DrawPath p);
    std::string rendererName() const;
    // Puts a key press or release into SDL's event queue for this window, as if typed: the next
    // Pump reads it like any other key. False for Key::Unknown or when SDL refuses the event.
    bool PushKey(Key key, bool pressed) const;
    // The same for the left mouse button and the pointer (MouseDown, MouseMove, MouseUp; window
    // pixels), typed text, and the window's focus.
    bool PushMouse(ScriptedEvent::Kind kind, Vec2 at) const;
    bool PushText(std::string_view utf8) const;
    bool PushFocus(bool gained) const;
    // Pushes the events of the script due on this frame, in order (--input in the window). False
    // when SDL refused one of them.
    bool PushScripted(const InputScript& script, long long frame) const;
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    const EventTranslator& translator() const { return translator_; }

private:
    friend std::unique_ptr<SdlBackend> CreateSdlBackend(const SdlOptions&, const Atlas&, std::string*, bool*);
    SdlBackend(const SdlOptions& options, const Atlas& atlas);
    bool Start(std::string* error);
    bool StartVideo(std::string* error);
    void UpdateGeometry();
    bool EnsureWorldTexture(int w, int h);

    // Where texel space sits on the screen: texel (tx, ty) of a world point (wx, wy) is
    // (wx - originX, originTop - wy); the screen pixel is texel * scale + offset.
    struct View {
        float originX = 0, originTop = 0;
        float scale = 1;
        float offX = 0, offY = 0;
    };
    void DrawItems(const std::vector<Stage::DrawItem>& items, size_t begin, size_t end, const View& view,
                   Vec3 shift);
    void DrawItem(const Stage::DrawItem& item, const View& view, Vec3 shift);
    void ReadPixels(std::vector<uint8_t>& out, int& w, int& h);
    void WriteScreenshot();

    SdlOptions options_;
    const Atlas& atlas_;
    Uint32 subsystems_ = 0;
    bool noDisplay_ = false;  // Start failed because no video device could be opened
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlasTex_ = nullptr;
    // The flash: a sprite's white silhouette (every texel white, its alpha kept), made the first
    // time the sprite flashes from the atlas's alpha, which is all that is kept of its pixels.
    SDL_Texture* FlashTexture(const Sprite& s);
    std::vector<uint8_t> alpha_;  // one byte a texel, row-major like the atlas
    std::unordered_map<uint64_t, SDL_Texture*> flashTex_;  // by the sprite's rectangle
    SDL_Texture* worldTex_ = nullptr;
    int worldTexW_ = 0, worldTexH_ = 0;
    bool targets_ = false;  // the renderer can draw into textures
    DrawPath path_ = DrawPath::WorldTexture;
    EventTranslator translator_;

    int pixelW_ = 0, pixelH_ = 0;
    int fittedW_ = -1, fittedH_ = -1;
    double last_ = 0;      // seconds on the performance counter at the previous Pump
    double deadline_ = 0;  // when the next paced frame is due
    bool started_ = false;
    long long frames_ = 0;

    bool captureNext_ = false;
    std::vector<uint8_t> captured_;
    int capturedW_ = 0, capturedH_ = 0;
    bool screenshotWritten_ = false;
    std::string screenshotError_;
    bool quitAfterScreenshot_ = false;
};

// Starts SDL's video, events and game controllers, opens the window and its renderer and loads
// the atlas into textures. Null, with *error set to one line, when SDL cannot give us a window;
// *noDisplay then tells whether it was because no display could be opened at all. With
// SDL_VIDEODRIVER unset only drivers that show a window are tried (not "offscreen" or "dummy",
// which a user can still name in SDL_VIDEODRIVER for a deliberate run with no screen).
std::unique_ptr<SdlBackend> CreateSdlBackend(const SdlOptions& options, const Atlas& atlas, std::string* error,
                                             bool* noDisplay = nullptr);

}  // namespace platform::sdl
