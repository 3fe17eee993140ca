// What the game's sound costs at start-up: synthesizing every effect and rendering every track
// from the recipes in assets/Audio, on all cores (as start-up does) and on one; and the whole
// start-up short of opening the window: assets, preference store, sprite atlas, every clip into
// the engine's Audio and the sound manager's Init. The goal for start-up to the first frame,
// window included, is 250 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "audio/clip_library.h"
#include "audio/sound_manager.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"

namespace {

namespace fs = std::filesystem;

std::string SourceAssets() { return (fs::path(__FILE__).parent_path().parent_path() / "assets").string(); }

void BM_SynthesizeEverything(benchmark::State& state) {
    platform::Assets assets;
    assets.SetRoot(SourceAssets());
    const unsigned threads = static_cast<unsigned>(state.range(0));
    size_t samples = 0, clips = 0;
    for (auto _ : state) {
        tc::ClipSet set = tc::SynthesizeAll(assets, threads);
        clips = set.clips.size();
        samples = 0;
        for (const platform::AudioClip& c : set.clips) samples += c.samples.size();
        benchmark::DoNotOptimize(set);
    }
    state.counters["clips"] = double(clips);
    state.counters["seconds_of_audio"] = double(samples) / 44100.0;
}
// 0: one thread per core, as start-up uses.
BENCHMARK(BM_SynthesizeEverything)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUpWithoutWindow(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const fs::path data = fs::temp_directory_path() / "tilecrypt-bench-startup";
    fs::create_directories(data);
    tc::Options options;
    options.dataDir = data.string();
    options.headless = true;
    for (auto _ : state) {
        auto app = std::make_unique<tc::AppContext>();
        std::string error;
        tc::ClipRenderer sounds;
        if (!tc::StartUp(options, "", SourceAssets(), *app, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        sounds.Start(app->assets);
        platform::Audio audio(std::make_unique<platform::RecordingAudioDevice>());
        tc::AddClips(sounds.Finish(), audio);
        tc::SoundManager::Init(audio, app->prefs);
        benchmark::DoNotOptimize(app->atlas);
        state.PauseTiming();
        tc::SoundManager::ResetClassState();
        app.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_StartUpWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Handing every clip to SDL2_mixer, which converts each to the device's format on the main
// thread: part of start-up too. On SDL's dummy driver, so no sound card is needed.
void BM_LoadClipsIntoTheMixer(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Log::SetEcho(false);
    platform::Assets assets;
    assets.SetRoot(SourceAssets());
    const tc::ClipSet all = tc::SynthesizeAll(assets);
    for (auto _ : state) {
        state.PauseTiming();
        tc::ClipSet set = all;
        state.ResumeTiming();
        auto audio = std::make_unique<platform::Audio>(std::make_unique<platform::sdl::SdlAudioDevice>());
        if (!audio->device().open()) {
            state.SkipWithError("SDL's dummy audio driver did not open");
            break;
        }
        tc::AddClips(std::move(set), *audio);
        state.PauseTiming();
        audio.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadClipsIntoTheMixer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
