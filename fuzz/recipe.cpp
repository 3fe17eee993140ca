// Sound recipes: any text parses or gives "path:line: message" errors, and a short recipe that
// parsed renders to finite samples. A line "===" splits the input into several recipes (a, b, c,
// ...), so "like" can name another one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/recipe.h"
#include "audio/synth.h"
#include "fuzz_support.h"

namespace {

// Longer recipes are parsed but not rendered, so the fuzzer keeps its pace.
constexpr double kRenderSeconds = 0.5;

double Seconds(const tc::synth::Recipe& r) {
    double longest = 0;
    for (const tc::synth::Layer& l : r.layers) {
        const double s = l.delay + double(tc::synth::LayerLength(l, l.sustain)) / tc::synth::kSampleRate;
        longest = std::max(longest, s);
    }
    return longest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<tc::RecipeSource> sources;
    while (true) {
        const size_t cut = text.find("\n===\n");
        const std::string name(1, char('a' + sources.size()));
        sources.push_back({name, name + ".sfx", std::string(text.substr(0, cut))});
        if (cut == std::string_view::npos || sources.size() == 8) break;
        text.remove_prefix(cut + 5);
    }
    std::vector<std::string> errors;
    const std::map<std::string, tc::synth::Recipe> recipes = tc::ParseRecipes(sources, errors);
    for (const std::string& e : errors) {
        if (e.find(".sfx") == std::string::npos) fuzz::Broken("error does not name its file: " + e);
    }
    for (const auto& [name, recipe] : recipes) {
        if (Seconds(recipe) > tc::kMaxRecipeSeconds + 1) fuzz::Broken(name + " is longer than a recipe may be");
        if (Seconds(recipe) > kRenderSeconds) continue;
        for (float s : tc::synth::Render(recipe)) {
            if (!std::isfinite(s)) fuzz::Broken(name + " renders a sample that is not a number");
        }
    }
    return 0;
}
