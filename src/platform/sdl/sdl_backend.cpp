#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera_fit.h"
#include "platform/log.h"
#include "platform/png_write.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/ui/ui_fit.h"

namespace platform::sdl {
namespace {

// The UI is drawn last, in screen space.
const int kUiLayer = SortingLayerIndex("ui");

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Rounds to the nearest texel the same way wherever the sprite sits (floor(v + 0.5) moves by n
// when v moves by n), so a sprite's width never changes with its position.
float Snap(float v) { return std::floor(v + 0.5f); }

double Now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// A texture of w x h RGBA texels, blended and sampled nearest.
SDL_Texture* MakeTexture(SDL_Renderer* r, int w, int h, const uint8_t* pixels) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

// SDL's drivers with no screen: a window there is never seen.
bool ShowsAWindow(const std::string& driver) {
    return driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

// Wayland's client library complains on stderr when it is tried with nowhere to look for the
// compositor's socket; it is only tried when there is somewhere.
bool WaylandReachable() {
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

}  // namespace

std::unique_ptr<SdlBackend> CreateSdlBackend(const SdlOptions& options, const Atlas& atlas, std::string* error,
                                             bool* noDisplay) {
    std::unique_ptr<SdlBackend> b(new SdlBackend(options, atlas));
    std::string why;
    if (noDisplay) *noDisplay = false;
    if (!b->Start(&why)) {
        if (error) *error = why;
        if (noDisplay) *noDisplay = b->noDisplay_;
        return nullptr;
    }
    return b;
}

SdlBackend::SdlBackend(const SdlOptions& options, const Atlas& atlas) : options_(options), atlas_(atlas) {
    if (!options_.screenshotPath.empty()) options_.fixedStep = true;
}

bool SdlBackend::StartVideo(std::string* error) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        // The user chose the driver ("offscreen" and "dummy" too, for a deliberate run).
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        noDisplay_ = true;
        *error = std::string("cannot open a display with SDL_VIDEODRIVER=") + asked + " (" + SDL_GetError() + ")";
        return false;
    }
    // Left to itself SDL falls back to a driver with no screen when no display can be opened,
    // and the game would run unseen for ever: only drivers that show a window are offered.
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string d = SDL_GetVideoDriver(i);
        if (!ShowsAWindow(d)) continue;
        if (d == "wayland" && !WaylandReachable()) continue;
        drivers += (drivers.empty() ? "" : ",") + d;
    }
    bool ok = false;
    if (!drivers.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (ok) return true;
    noDisplay_ = true;
    const char* x = SDL_getenv("DISPLAY");
    const char* wl = SDL_getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl)) {
        *error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    } else {
        *error = std::string("cannot open the display ") + (x && *x ? x : wl) + " for a window";
    }
    return false;
}

bool SdlBackend::Start(std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Naming a render driver (here or in SDL_RENDER_DRIVER) turns SDL's draw batching off; we
    // want it on either way.
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    const char* envDriver = SDL_getenv("SDL_RENDER_DRIVER");
    if (!options_.renderDriver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.renderDriver.c_str());
    if (!options_.renderDriver.empty() || (envDriver && *envDriver)) SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

    if (!StartVideo(error)) return false;
    subsystems_ |= SDL_INIT_VIDEO;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        subsystems_ |= SDL_INIT_GAMECONTROLLER;
    } else {
        Log::Line(std::string("no game controllers: ") + SDL_GetError(), LogLevel::Info);
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options_.width), std::max(1, options_.height), flags);
    if (!window_) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        *error = std::string("cannot create a renderer") +
                 (options_.renderDriver.empty() ? "" : " \"" + options_.renderDriver + "\"") + ": " +
                 SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (atlas_.width > 0 && atlas_.height > 0) {
        if ((info.max_texture_width > 0 && atlas_.width > info.max_texture_width) ||
            (info.max_texture_height > 0 && atlas_.height > info.max_texture_height)) {
            *error = "the sprite atlas (" + std::to_string(atlas_.width) + " x " + std::to_string(atlas_.height) +
                     ") is larger than the renderer's largest texture";
            return false;
        }
        atlasTex_ = MakeTexture(renderer_, atlas_.width, atlas_.height, atlas_.pixels.data());
        alpha_.resize(size_t(atlas_.width) * size_t(atlas_.height));
        for (size_t i = 0; i < alpha_.size() && 4 * i + 3 < atlas_.pixels.size(); ++i)
            alpha_[i] = atlas_.pixels[4 * i + 3];
        if (!atlasTex_) {
            *error = std::string("cannot load the sprite atlas into a texture: ") + SDL_GetError();
            return false;
        }
    }
    SetDrawPath(options_.drawPath);
    translator_.OpenFirstController();
    UpdateGeometry();
    Log::Line("window " + std::to_string(pixelW_) + " x " + std::to_string(pixelH_) + ", renderer " +
                  rendererName() +
                  (path_ == DrawPath::WorldTexture ? ", world drawn once and scaled"
                                                   : ", sprites scaled one by one"),
              LogLevel::Info);
    return true;
}

SdlBackend::~SdlBackend() {
    translator_.Shutdown();
    if (worldTex_) SDL_DestroyTexture(worldTex_);
    for (auto& [key, t] : flashTex_) SDL_DestroyTexture(t);
    if (atlasTex_) SDL_DestroyTexture(atlasTex_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

std::unique_ptr<AudioDevice> SdlBackend::CreateAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

void SdlBackend::SetDrawPath(DrawPath p) {
    path_ = p;
    if (path_ == DrawPath::WorldTexture && !targets_) {
        Log::Line("renderer " + rendererName() + " cannot draw into textures: sprites are scaled one by one",
                  LogLevel::Info);
        path_ = DrawPath::Direct;
    }
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "?";
    return info.name;
}

bool SdlBackend::PushKey(Key key, bool pressed) const {
    const SDL_Scancode sc = ScancodeFromKey(key);
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return SDL_PushEvent(&e) == 1;
}

bool SdlBackend::PushMouse(ScriptedEvent::Kind kind, Vec2 at) const {
    SDL_Event e{};
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    if (kind == ScriptedEvent::Kind::MouseMove) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_);
        e.motion.x = x;
        e.motion.y = y;
    } else if (kind == ScriptedEvent::Kind::MouseDown || kind == ScriptedEvent::Kind::MouseUp) {
        const bool down = kind == ScriptedEvent::Kind::MouseDown;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    } else {
        return false;
    }
    return SDL_PushEvent(&e) == 1;
}

bool SdlBackend::PushText(std::string_view utf8) const {
    // One event carries at most SDL_TEXTINPUTEVENT_TEXT_SIZE - 1 bytes; longer text goes in
    // several, never split inside a character.
    constexpr size_t kMax = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    while (!utf8.empty()) {
        size_t n = std::min(utf8.size(), kMax);
        while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
        if (n == 0) n = std::min(utf8.size(), kMax);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window_);
        std::memcpy(e.text.text, utf8.data(), n);
        e.text.text[n] = 0;
        if (SDL_PushEvent(&e) != 1) return false;
        utf8.remove_prefix(n);
    }
    return true;
}

bool SdlBackend::PushFocus(bool gained) const {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return SDL_PushEvent(&e) == 1;
}

bool SdlBackend::PushScripted(const InputScript& script, long long frame) const {
    bool all = true;
    for (const ScriptedEvent* e : script.At(frame)) {
        using Kind = ScriptedEvent::Kind;
        switch (e->kind) {
            case Kind::KeyDown:
            case Kind::KeyUp: all &= PushKey(e->key, e->kind == Kind::KeyDown); break;
            case Kind::MouseDown:
            case Kind::MouseMove:
            case Kind::MouseUp: all &= PushMouse(e->kind, e->position); break;
            case Kind::Text: all &= PushText(e->text); break;
            case Kind::FocusLost:
            case Kind::FocusGained: all &= PushFocus(e->kind == Kind::FocusGained); break;
        }
    }
    return all;
}

bool SdlBackend::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlBackend::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Line(std::string("cannot switch fullscreen: ") + SDL_GetError(), LogLevel::Warning);
    }
    UpdateGeometry();
}

void SdlBackend::UpdateGeometry() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &pixelW_, &pixelH_) != 0) {
        pixelW_ = ww;
        pixelH_ = wh;
    }
    translator_.SetWindowGeometry(ww, wh, pixelW_, pixelH_);
}

double SdlBackend::Pump(Input& input, AppEvents& events) {
    if (quitAfterScreenshot_) events.quit = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) translator_.Handle(e, input, events);
    if (translator_.TakeFullscreenToggle()) SetFullscreen(!fullscreen());
    if (translator_.TakeResized()) UpdateGeometry();

    double now = Now();
    if (!started_) {
        // Half a step in hand, so the wake-up jitter of the pacing never makes a frame with no
        // step followed by one with two.
        started_ = true;
        last_ = now - 1.5 * FixedClock::kStep;
        deadline_ = now;
    }
    if (translator_.minimised()) {
        // No drawing and no game time while minimised: wait for the window to come back (an
        // unpaced loop, such as the browser's frame callback, must not wait).
        if (!options_.fixedStep && options_.paced) SDL_WaitEventTimeout(nullptr, 100);
        now = Now();
        last_ = now;
        deadline_ = now;
        return 0;
    }
    if (options_.fixedStep) return FixedClock::kStep;
    if (options_.paced) {
        deadline_ += FixedClock::kStep;
        if (deadline_ < now - FixedClock::kStep) deadline_ = now;  // after a stall, start afresh
        if (now < deadline_) {
            SDL_Delay(static_cast<Uint32>((deadline_ - now) * 1000.0));
            now = Now();
        }
    }
    double elapsed = now - last_;
    last_ = now;
    return elapsed;
}

bool SdlBackend::EnsureWorldTexture(int w, int h) {
    if (worldTex_ && worldTexW_ >= w && worldTexH_ >= h) return true;
    if (worldTex_) SDL_DestroyTexture(worldTex_);
    // A little room, so the view growing by a texel as the camera moves does not remake it.
    worldTexW_ = std::max(w + 2, worldTexW_);
    worldTexH_ = std::max(h + 2, worldTexH_);
    worldTex_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, worldTexW_,
                                  worldTexH_);
    if (!worldTex_) {
        Log::Line(std::string("cannot make the world texture: ") + SDL_GetError(), LogLevel::Warning);
        worldTexW_ = worldTexH_ = 0;
        path_ = DrawPath::Direct;
        return false;
    }
    SDL_SetTextureBlendMode(worldTex_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(worldTex_, SDL_ScaleModeNearest);
    return true;
}

void SdlBackend::DrawItem(const Stage::DrawItem& item, const View& view, Vec3 shift) {
    const SpriteRenderer& r = *item.renderer;
    const Sprite& s = *r.sprite;
    if (!atlasTex_ || s.w <= 0 || s.h <= 0 || r.color.a <= 0) return;
    // A stretched drawable (a UI image filling its rectangle) scales the sprite to its size.
    const float stretchX = r.drawSize.x > 0 ? r.drawSize.x / float(s.w) : 1.f;
    const float stretchY = r.drawSize.y > 0 ? r.drawSize.y / float(s.h) : 1.f;
    const float sx = std::fabs(item.scale.x) * stretchX, sy = std::fabs(item.scale.y) * stretchY;
    if (sx == 0 || sy == 0) return;
    const float pivotX = r.centred ? float(s.w) * 0.5f : s.pivotX;
    const float pivotY = r.centred ? float(s.h) * 0.5f : s.pivotY;

    // The sprite's extent around its pivot, world units, y up, after the mirror and any negative
    // scale (both flip the picture about the pivot).
    bool flipH = item.rotation.mirrored != (item.scale.x < 0);
    bool flipV = item.scale.y < 0;
    float xl = -pivotX * sx, xr = (float(s.w) - pivotX) * sx;
    float yb = -pivotY * sy, yt = (float(s.h) - pivotY) * sy;
    if (flipH) {
        std::swap(xl, xr);
        xl = -xl;
        xr = -xr;
    }
    if (flipV) {
        std::swap(yb, yt);
        yb = -yb;
        yt = -yt;
    }

    // The pivot in texel space (y down).
    const float px = item.position.x + shift.x - view.originX;
    const float py = view.originTop - (item.position.y + shift.y);

    SDL_FRect dst;
    SDL_FPoint center;
    double angle = 0;
    const float deg = Rotation::Normalize(item.rotation.degrees);
    const int q = item.rotation.QuarterTurns();
    const bool quarter = std::fabs(std::remainder(deg - 90.f * float(q), 360.f)) < 0.01f;
    if (quarter) {
        // Turn the extent (anticlockwise, y up) and round its edges to whole texels.
        float nxl = xl, nxr = xr, nyb = yb, nyt = yt;
        if (q == 1) nxl = -yt, nxr = -yb, nyb = xl, nyt = xr;
        if (q == 2) nxl = -xr, nxr = -xl, nyb = -yt, nyt = -yb;
        if (q == 3) nxl = yb, nxr = yt, nyb = -xr, nyt = -xl;
        const float L = Snap(px + nxl), R = Snap(px + nxr), T = Snap(py - nyt), B = Snap(py - nyb);
        if (q == 1 || q == 3) {
            // The unturned rectangle (w0 x h0) shares its top-left corner with the turned box
            // when it turns about a point on its diagonal: (h0/2, h0/2) for a clockwise quarter,
            // (w0/2, w0/2) for an anticlockwise one. Turning about the centre instead would put
            // the corner half a texel off whenever w0 - h0 is odd.
            const float w0 = B - T, h0 = R - L;
            dst = {L, T, w0, h0};
            if (q == 1) {
                angle = 270.0;  // SDL turns clockwise on the screen
                center = {w0 * 0.5f, w0 * 0.5f};
            } else {
                angle = 90.0;
                center = {h0 * 0.5f, h0 * 0.5f};
            }
        } else {
            dst = {L, T, R - L, B - T};
            if (q == 2) {  // a half turn is both mirrors
                flipH = !flipH;
                flipV = !flipV;
            }
            center = {dst.w * 0.5f, dst.h * 0.5f};
        }
    } else {
        dst = {Snap(px + xl), Snap(py - yt), xr - xl, yt - yb};
        center = {px - dst.x, py - dst.y};
        angle = -deg;
    }
    dst = {dst.x * view.scale + view.offX, dst.y * view.scale + view.offY, dst.w * view.scale, dst.h * view.scale};
    center = {center.x * view.scale, center.y * view.scale};
    const int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);

    const SDL_Rect src{s.x, s.y, s.w, s.h};
    auto copy = [&](SDL_Texture* t, const SDL_Rect& from) {
        if (angle == 0 && flip == 0) {
            SDL_RenderCopyF(renderer_, t, &from, &dst);
        } else {
            SDL_RenderCopyExF(renderer_, t, &from, &dst, angle, &center, static_cast<SDL_RendererFlip>(flip));
        }
    };
    SDL_SetTextureColorMod(atlasTex_, Channel(r.color.r), Channel(r.color.g), Channel(r.color.b));
    SDL_SetTextureAlphaMod(atlasTex_, Channel(r.color.a));
    copy(atlasTex_, src);
    if (r.flashAmount > 0) {
        // The white silhouette laid over the sprite at the flash amount: an opaque texel becomes
        // sprite * (1 - f) + white * f.
        if (SDL_Texture* white = FlashTexture(s)) {
            SDL_SetTextureAlphaMod(white, Channel(r.color.a * std::min(r.flashAmount, 1.f)));
            copy(white, SDL_Rect{0, 0, s.w, s.h});
        }
    }
}

SDL_Texture* SdlBackend::FlashTexture(const Sprite& s) {
    if (s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > atlas_.width || s.y + s.h > atlas_.height)
        return nullptr;
    const uint64_t key = (uint64_t(uint16_t(s.x)) << 48) | (uint64_t(uint16_t(s.y)) << 32) |
                         (uint64_t(uint16_t(s.w)) << 16) | uint64_t(uint16_t(s.h));
    if (auto it = flashTex_.find(key); it != flashTex_.end()) return it->second;
    std::vector<uint8_t> px(size_t(s.w) * size_t(s.h) * 4, 255);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            px[(size_t(y) * size_t(s.w) + size_t(x)) * 4 + 3] = alpha_[size_t(s.y + y) * size_t(atlas_.width) + size_t(s.x + x)];
    SDL_Texture* t = MakeTexture(renderer_, s.w, s.h, px.data());
    flashTex_.emplace(key, t);
    return t;
}

void SdlBackend::DrawItems(const std::vector<Stage::DrawItem>& items, size_t begin, size_t end, const View& view,
                           Vec3 shift) {
    for (size_t i = begin; i < end; ++i) DrawItem(items[i], view, shift);
}

void SdlBackend::Present(Stage& stage) {
    if (translator_.minimised()) return;
    UpdateGeometry();
    Camera& cam = stage.camera;
    cam.pixelWidth = pixelW_;
    cam.pixelHeight = pixelH_;
    if (options_.fitCamera && (pixelW_ != fittedW_ || pixelH_ != fittedH_)) {
        cam.orthographicSize = FitOrthographicSize(pixelW_, pixelH_);
        fittedW_ = pixelW_;
        fittedH_ = pixelH_;
    }

    const std::vector<Stage::DrawItem> items = stage.CollectDrawList();
    size_t uiBegin = 0;
    while (uiBegin < items.size() && items[uiBegin].layer < kUiLayer) ++uiBegin;

    const float ppu = cam.PixelsPerUnit();
    const float viewW = cam.ViewWidth(), viewH = cam.ViewHeight();
    const float left = cam.position.x - viewW * 0.5f, top = cam.position.y + viewH * 0.5f;
    // Texel space starts on whole world units; a camera between units shifts the one scaled copy.
    const float originX = std::floor(left), originTop = std::ceil(top);
    const int texW = static_cast<int>(std::ceil(left + viewW) - originX);
    const int texH = static_cast<int>(originTop - std::floor(top - viewH));
    const View world{originX, originTop, ppu, (originX - left) * ppu, (top - originTop) * ppu};
    // The UI sits around the screen centre at its own scale, whatever the camera does; a
    // landscape window shows its portrait canvas whole with bars beside it, and nothing of the UI
    // is drawn in the bars.
    const ui::UiFit fit = ui::FitUi(pixelW_, pixelH_);
    const View uiView{0, 0, fit.pixelsPerUnit, pixelW_ * 0.5f, pixelH_ * 0.5f};
    const bool uiLikeWorld = !fit.pillarboxed() && fit.pixelsPerUnit == ppu;
    const bool camOnWholeUnits = uiLikeWorld && cam.position.x == std::floor(cam.position.x) &&
                                 cam.position.y == std::floor(cam.position.y);

    const Color bg = cam.background;
    SDL_SetRenderDrawColor(renderer_, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    bool uiDone = false;
    if (path_ == DrawPath::WorldTexture && ppu > 0 && texW > 0 && texH > 0 && EnsureWorldTexture(texW, texH)) {
        SDL_SetRenderTarget(renderer_, worldTex_);
        SDL_RenderClear(renderer_);
        const View texels{originX, originTop, 1, 0, 0};
        DrawItems(items, 0, uiBegin, texels, {});
        if (camOnWholeUnits) {
            // On whole units the UI lands on the same texel grid: draw it into the same copy.
            DrawItems(items, uiBegin, items.size(), texels, cam.position);
            uiDone = true;
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        const SDL_Rect src{0, 0, texW, texH};
        const SDL_FRect dst{world.offX, world.offY, float(texW) * ppu, float(texH) * ppu};
        SDL_RenderCopyF(renderer_, worldTex_, &src, &dst);
    } else {
        SDL_RenderClear(renderer_);
        if (ppu > 0) DrawItems(items, 0, uiBegin, world, {});
    }
    if (!uiDone && fit.pixelsPerUnit > 0 && uiBegin < items.size()) {
        const bool clip = fit.pillarboxed();
        if (clip) {
            const Vec2 tl = fit.UiToPixel({-fit.width * 0.5f, fit.height * 0.5f});
            const SDL_Rect box{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)),
                               static_cast<int>(std::lround(fit.width * fit.pixelsPerUnit)),
                               static_cast<int>(std::lround(fit.height * fit.pixelsPerUnit))};
            SDL_RenderSetClipRect(renderer_, &box);
        }
        DrawItems(items, uiBegin, items.size(), uiView, {});
        if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
    }

    ++frames_;
    const bool screenshotNow = !options_.screenshotPath.empty() && !quitAfterScreenshot_ &&
                               frames_ >= std::max(1LL, options_.screenshotAfterFrames);
    if (captureNext_ || screenshotNow) {
        ReadPixels(captured_, capturedW_, capturedH_);
        captureNext_ = false;
    }
    SDL_RenderPresent(renderer_);
    if (screenshotNow) WriteScreenshot();
}

void SdlBackend::ReadPixels(std::vector<uint8_t>& out, int& w, int& h) {
    w = pixelW_;
    h = pixelH_;
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    if (w <= 0 || h <= 0) return;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) != 0) {
        Log::Line(std::string("cannot read the window's pixels: ") + SDL_GetError(), LogLevel::Error);
        out.clear();
        w = h = 0;
    }
}

void SdlBackend::WriteScreenshot() {
    quitAfterScreenshot_ = true;
    const std::string& path = options_.screenshotPath;
    if (captured_.empty()) {
        screenshotError_ = "cannot write screenshot " + path + ": nothing was read back";
    } else if (!WritePng(path, capturedW_, capturedH_, captured_.data())) {
        screenshotError_ = "cannot write screenshot " + path;
    }
    if (!screenshotError_.empty()) {
        Log::Line(screenshotError_, LogLevel::Error);
        return;
    }
    screenshotWritten_ = true;
    Log::Line("screenshot " + path + " (" + std::to_string(capturedW_) + " x " + std::to_string(capturedH_) +
                  ", frame " + std::to_string(frames_) + ")",
              LogLevel::Info);
}

}  // namespace platform::sdl
