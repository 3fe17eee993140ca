/*
 * Renders the effects and tracks found among the audio assets, either on several threads or in
 * short steps on the caller's own. Setup parses the sources and lays out jobs and output buffers,
 * Work or WorkUntil then runs the making, mixing and scaling rounds in that order, and Assemble
 * gathers the clips. Workers share one State without a lock: atomic counters deal out the jobs,
 * each job writes its own part of the buffers, and latches keep a round from starting early. Start
 * must come before Advance or Finish, and Finish leaves the renderer empty and ready for another
 * Start.
 */
#include "audio/clip_library.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <thread>

#include "audio/music.h"
#include "audio/recipe.h"
#include "audio/synth.h"
#include "platform/log.h"
#include "platform/threads.h"

namespace tc {
namespace {

// Tracks are mixed in slices of this many samples (about 1.5 s), each slice by one worker.
constexpr size_t kSliceSamples = 1u << 16;

// The size test comes first, since the subtraction would wrap round for a string shorter than the
// tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Held on the heap because the coordinator and its helpers refer to it by address while they run.
// It must not be destroyed or replaced before Join.
struct ClipRenderer::State {
    // Three rounds, each waiting for the one before: every effect, every distinct sound of every
    // track and every track's empty mix; then the slices of the mixes; then each slice scaled to
    // its track's peak.
    struct Job {
        enum Kind { Effect, Sound, MixBuffer, Slice } kind = Effect;
        size_t item = 0;   // effect or song
        size_t index = 0;  // a track's sound, or its slice
        double cost = 0;   // rough samples, to start the longest first
    };

    std::vector<std::pair<std::string, synth::Recipe>> effects;
    std::vector<std::vector<float>> effectOut;
    std::vector<music::Song> songs;
    std::vector<music::Plan> plans;
    std::vector<std::vector<std::vector<float>>> soundOut;
    std::vector<std::vector<float>> mixes;
    std::vector<Job> makeJobs, sliceJobs;
    std::vector<float> slicePeaks;  // by slice job
    // Each counter is the next job index of its round. With workers, an index is claimed by the
    // increment itself, so no two threads get the same job.
    std::atomic<size_t> nextMake{0}, nextMix{0}, nextScale{0};
    // A latch needs its count when it is built, so Setup makes both once the jobs are known.
    std::unique_ptr<std::latch> made, mixed;
    std::vector<std::string> errors;
    ClipSet result;

    bool started = false;
    bool setUp = false, assembled = false;  // the one-thread renderer's progress
    std::thread coordinator;  // runs everything, with threads - 1 helpers of its own
    platform::Assets assets;  // for a run with no thread, kept until Finish

    void Setup(const platform::Assets& assets);
    void Run(const platform::Assets& assets, unsigned threads);
    void Assemble();

    // Each job fills an element that Setup has already made room for. The outer vectors must not
    // grow here, as other workers are writing to their neighbours.
    void Make(size_t j) {
        const Job& job = makeJobs[j];
        switch (job.kind) {
            case Job::Effect: effectOut[job.item] = synth::Render(effects[job.item].second); break;
            case Job::Sound:
                soundOut[job.item][job.index] = music::RenderSound(songs[job.item], plans[job.item].sounds[job.index]);
                break;
            case Job::MixBuffer: mixes[job.item].assign(plans[job.item].length, 0.f); break;
            case Job::Slice: break;
        }
    }

    // Slices of a track do not overlap, so several workers can fill one mix at once. A mix of
    // 150000 samples has three: 0 to 65536, 65536 to 131072 and 131072 to 150000. The peak is
    // stored by job index for Scale.
    void Mix(size_t j) {
        const Job& job = sliceJobs[j];
        std::vector<float>& mix = mixes[job.item];
        const size_t from = job.index * kSliceSamples, to = std::min(mix.size(), from + kSliceSamples);
        music::MixSlice(songs[job.item], plans[job.item], soundOut[job.item], from, to, mix.data());
        float peak = 0;
        for (size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(mix[i]));
        slicePeaks[j] = peak;
    }

    // The factor comes from the loudest slice of the whole track, so every slice gets the same one
    // and no step in volume appears at a slice edge. With a wanted peak of 0.8 and slice peaks of
    // 0.4 and 1.6, both slices are multiplied by 0.5. All mixing must be over before this runs.
    void Scale(size_t j) {
        const Job& job = sliceJobs[j];
        const double want = songs[job.item].peak;
        if (want <= 0) return;
        float peak = 0;
        for (size_t k = 0; k < sliceJobs.size(); ++k)
            if (sliceJobs[k].item == job.item) peak = std::max(peak, slicePeaks[k]);
        // A silent track is left alone; its peak of 0 would be divided by.
        if (peak <= 0) return;
        std::vector<float>& mix = mixes[job.item];
        const float scale = float(want) / peak;
        const size_t from = job.index * kSliceSamples, to = std::min(mix.size(), from + kSliceSamples);
        for (size_t i = from; i < to; ++i) mix[i] *= scale;
    }

    // Runs on every worker at once. A counter runs past the end of its list as each thread finds
    // nothing left, which is harmless because an index is checked before use. The count goes down
    // after the job is done, not when it is claimed, so the wait also covers jobs still running on
    // other threads.
    void Work() {
        for (size_t j = nextMake++; j < makeJobs.size(); j = nextMake++) {
            Make(j);
            made->count_down();
        }
        made->wait();
        for (size_t j = nextMix++; j < sliceJobs.size(); j = nextMix++) {
            Mix(j);
            mixed->count_down();
        }
        mixed->wait();
        for (size_t j = nextScale++; j < sliceJobs.size(); j = nextScale++) Scale(j);
    }

    // The one-thread renderer's work, a job at a time until the deadline: true once all is done.
    bool WorkUntil(std::chrono::steady_clock::time_point deadline) {
        // The clock is read between jobs, so a call can overrun its deadline by the length of one
        // job, or of Setup.
        auto late = [&] { return std::chrono::steady_clock::now() >= deadline; };
        if (!setUp) {
            Setup(assets);
            setUp = true;
            if (late()) return false;
        }
        // The counter moves on only after Make returns, so when time runs out it still names the
        // first job not done, and the next call resumes there.
        for (; nextMake < makeJobs.size(); ++nextMake) {
            if (late()) return false;
            Make(nextMake);
        }
        for (; nextMix < sliceJobs.size(); ++nextMix) {
            if (late()) return false;
            Mix(nextMix);
        }
        for (; nextScale < sliceJobs.size(); ++nextScale) {
            if (late()) return false;
            Scale(nextScale);
        }
        // Assemble moves the buffers and errors out, so a second run would replace good results
        // with emptied ones.
        if (!assembled) Assemble();
        return true;
    }

    void Join() {
        if (coordinator.joinable()) coordinator.join();
    }
};

ClipRenderer::ClipRenderer() : state_(std::make_unique<State>()) {}

// The threads use the State, so they must end before the unique_ptr frees it.
ClipRenderer::~ClipRenderer() { state_->Join(); }

void ClipRenderer::State::Setup(const platform::Assets& assets) {
    std::vector<RecipeSource> recipes;
    RoleTable roles;
    for (platform::TextAsset& a : assets.AllUnder(kAudioFolder)) {
        if (a.path == std::string(kAudioFolder) + "/" + kRolesFile) {
            ParseRoles(a.text, a.path, roles, errors);
        } else if (EndsWith(a.path, ".sfx")) {
            recipes.push_back({a.name, a.path, std::move(a.text)});
        } else if (EndsWith(a.path, ".song")) {
            music::Song song;
            if (music::ParseSong(a.text, a.name, a.path, song, errors)) songs.push_back(std::move(song));
        }
    }
    // Recipes are parsed after the loop over the assets, when the roles are complete, so the order
    // in which files are listed does not matter.
    for (auto& [name, recipe] : ParseRecipes(recipes, errors, roles)) effects.emplace_back(name, std::move(recipe));
    for (const music::Song& song : songs)
        for (const auto& [name, r] : effects)
            if (name == song.name) errors.push_back("Audio: a recipe and a track are both named '" + name + "'");

    // Outputs get their final size before a job runs, so workers can write to them without moving
    // them.
    effectOut.resize(effects.size());
    for (size_t i = 0; i < effects.size(); ++i) {
        double cost = 0;
        for (const synth::Layer& l : effects[i].second.layers) cost += double(synth::LayerLength(l, l.sustain));
        makeJobs.push_back({Job::Effect, i, 0, cost});
    }
    mixes.resize(songs.size());
    for (size_t i = 0; i < songs.size(); ++i) {
        plans.push_back(music::MakePlan(songs[i]));
        const music::Plan& plan = plans.back();
        soundOut.emplace_back(plan.sounds.size());
        // Fresh memory is slow to touch the first time; the mix is made alongside the sounds.
        makeJobs.push_back({Job::MixBuffer, i, 0, double(plan.length)});
        for (size_t k = 0; k < plan.sounds.size(); ++k) makeJobs.push_back({Job::Sound, i, k, double(plan.sounds[k].length)});
        // The last slice may be short, and a plan of length 0 gets none.
        for (size_t k = 0; k * kSliceSamples < plan.length; ++k) sliceJobs.push_back({Job::Slice, i, k, 0});
    }
    // Starting the longest jobs first avoids one long job being left to a single thread at the end
    // while the others wait.
    std::stable_sort(makeJobs.begin(), makeJobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });
    slicePeaks.assign(sliceJobs.size(), 0.f);
    made = std::make_unique<std::latch>(static_cast<std::ptrdiff_t>(makeJobs.size()));
    mixed = std::make_unique<std::latch>(static_cast<std::ptrdiff_t>(sliceJobs.size()));
}

void ClipRenderer::State::Run(const platform::Assets& assets, unsigned threads) {
    Setup(assets);
    // More threads than make jobs would add little, so the number is capped, but stays at least 1
    // when there are no jobs. The calling thread is one of them, which is why the loop below
    // starts at 1.
    threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(1, makeJobs.size())));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back([this] { Work(); });
    Work();
    // The scaling round has no latch; these joins are what tell Assemble that the samples are
    // final.
    for (std::thread& t : workers) t.join();
    Assemble();
}

void ClipRenderer::State::Assemble() {
    assembled = true;
    for (size_t i = 0; i < effects.size(); ++i)
        result.clips.push_back({effects[i].first, synth::kSampleRate, std::move(effectOut[i])});
    for (size_t i = 0; i < songs.size(); ++i) {
        const music::Song& song = songs[i];
        result.clips.push_back({song.name, synth::kSampleRate, std::move(mixes[i])});
        result.music.insert(song.name);
        if (song.loop) result.loops.insert(song.name);
    }
    std::sort(result.clips.begin(), result.clips.end(),
              [](const platform::AudioClip& a, const platform::AudioClip& b) { return a.name < b.name; });
    result.errors = std::move(errors);
}

// Starting again waits for the earlier run and throws its clips away. The coordinator gets its own
// copy of assets, so the caller's object need not outlive this call.
void ClipRenderer::Start(const platform::Assets& assets, unsigned threads) {
    state_->Join();
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.started = true;
    if (threads == 0) threads = platform::WorkerThreads();
    // Reading, parsing and planning happen on the first worker too: the caller goes straight on.
    // With one thread there is no worker, and Finish does it all.
    if (threads > 1) s.coordinator = std::thread([&s, assets, threads] { s.Run(assets, threads); });
    else s.assets = assets;
}

bool ClipRenderer::Advance(double seconds) {
    State& s = *state_;
    if (!s.started || s.coordinator.joinable()) return false;
    // A negative time counts as zero. Even then the first call still runs Setup, since the
    // deadline is first looked at after it.
    const auto budget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, seconds)));
    return s.WorkUntil(std::chrono::steady_clock::now() + budget);
}

ClipSet ClipRenderer::Finish() {
    if (!state_->started) return {};
    State& s = *state_;
    if (s.coordinator.joinable()) s.coordinator.join();
    else s.WorkUntil(std::chrono::steady_clock::time_point::max());
    ClipSet set = std::move(s.result);
    // A fresh State has started false, so a second Finish returns an empty set.
    state_ = std::make_unique<State>();
    return set;
}

ClipSet SynthesizeAll(const platform::Assets& assets, unsigned threads) {
    ClipRenderer r;
    r.Start(assets, threads);
    return r.Finish();
}

// The set is taken by value so that its sample buffers can be moved into audio instead of copied.
int AddClips(ClipSet set, platform::Audio& audio) {
    for (const std::string& e : set.errors) platform::Log::Line("audio: " + e, platform::LogLevel::Warning);
    int n = 0;
    for (platform::AudioClip& c : set.clips) {
        audio.AddClip(std::move(c));
        ++n;
    }
    return n;
}

}  // namespace tc
