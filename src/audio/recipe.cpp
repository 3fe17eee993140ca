/*
 * Turns the text of sound effects into synth recipes. ParseRecipes indexes the sources by name and
 * runs them through ParseRecipe, handing it a lookup that parses a base on demand, so the order of
 * the sources does not matter. ParseRecipe splits a line into words, deals with the keys of the
 * whole recipe itself and passes the rest to SetLayerKey for the current layer. Parsing goes on
 * after a bad line, so one run can report several mistakes through the shared error list. The role
 * table has to be filled beforehand, because a role's loudness is looked up while its line is
 * read.
 */
#include "audio/recipe.h"

#include <cmath>
#include <set>

#include "core/number_text.h"

namespace tc {
namespace {

using synth::Layer;
using synth::Wave;

// Both ends are allowed values.
struct Range {
    double lo, hi;
};
constexpr Range kAny{-1e9, 1e9};
constexpr Range kPositive{0, 1e9};
constexpr Range kUnit{0, 1};

// out is written before the range is checked, so after a failure it may hold the refused number.
// Callers therefore read into a local or reject the whole recipe.
bool Number(const std::vector<std::string>& values, size_t i, Range r, double& out, std::string& why) {
    if (i >= values.size()) {
        why = "missing value";
        return false;
    }
    if (!ParseNumber(values[i], out)) {
        why = "'" + values[i] + "' is not a number";
        return false;
    }
    if (out < r.lo || out > r.hi) {
        why = "'" + values[i] + "' is out of range";
        return false;
    }
    return true;
}

// Wants exactly n values. SetLayerKey runs it before Number so that extra words are reported
// rather than ignored: "duty 0.5 0.2" gives "too many values".
bool Count(const std::vector<std::string>& values, size_t n, std::string& why) {
    if (values.size() == n) return true;
    why = values.size() < n ? "missing value" : "too many values";
    return false;
}

// An attack or release shorter than kMinEdge counts as kMinEdge, so a layer with both at zero
// still has a length.
double SecondsOf(const Layer& l) {
    return l.delay + std::max(l.attack, synth::kMinEdge) + l.sustain + std::max(l.release, synth::kMinEdge);
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '#') break;
        // '\r' counts as a blank, so a file with Windows line ends does not leave it stuck to the
        // last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A "#" inside a word is part of it ("c#5"); only one that starts a word starts a comment.
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

bool ParseNumber(std::string_view word, double& out) {
    if (word.empty()) return false;
    // One leading plus is dropped before ParseDecimal sees the word; a second one is refused.
    if (word.front() == '+') word.remove_prefix(1);
    if (!word.empty() && word.front() == '+') return false;  // "++1"
    return ParseDecimal(word, out);
}

// ParseRecipe tells an unknown key from a bad value by whether why is empty, so why is cleared
// first and every refusal of a value must fill it.
bool SetLayerKey(Layer& l, const std::string& key, const std::vector<std::string>& v, std::string& why) {
    why.clear();
    // Keys with one number: where it goes and what it may be.
    struct One {
        const char* key;
        double Layer::*field;
        Range range;
    };
    static const One kOnes[] = {
        {"freq", &Layer::freq, {1, 20000}},
        {"freq_min", &Layer::freqMin, {1, 20000}},
        {"freq_max", &Layer::freqMax, {1, 20000}},
        {"slide", &Layer::slide, kAny},
        {"slide_accel", &Layer::slideAccel, kAny},
        {"vibrato", &Layer::vibrato, {0, 24}},
        {"vibrato_rate", &Layer::vibratoRate, {0, 100}},
        {"repeat", &Layer::repeat, kPositive},
        {"duty", &Layer::duty, kUnit},
        {"duty_sweep", &Layer::dutySweep, kAny},
        {"phaser", &Layer::phaser, {0, 20}},
        {"phaser_sweep", &Layer::phaserSweep, kAny},
        {"lowpass", &Layer::lowpass, {0, 20000}},
        {"lowpass_sweep", &Layer::lowpassSweep, kAny},
        {"resonance", &Layer::resonance, kUnit},
        {"highpass", &Layer::highpass, {0, 20000}},
        {"highpass_sweep", &Layer::highpassSweep, kAny},
        {"tremolo", &Layer::tremolo, kUnit},
        {"tremolo_rate", &Layer::tremoloRate, {0, 200}},
        {"drive", &Layer::drive, kUnit},
        {"attack", &Layer::attack, kPositive},
        {"sustain", &Layer::sustain, kPositive},
        {"punch", &Layer::punch, {0, 4}},
        {"release", &Layer::release, kPositive},
        {"fall", &Layer::fall, kPositive},
        {"floor", &Layer::floor, kUnit},
        {"delay", &Layer::delay, kPositive},
        {"volume", &Layer::volume, {0, 4}},
        {"transpose", &Layer::transpose, {-96, 96}},
    };
    // A key found in the table returns from inside the loop, whether its value was good or not.
    for (const One& one : kOnes) {
        if (key != one.key) continue;
        double x;
        if (!Count(v, 1, why) || !Number(v, 0, one.range, x, why)) return false;
        // The value goes through x so that a refused number does not reach the layer. The field is
        // picked by the member pointer in the table row.
        l.*one.field = x;
        return true;
    }
    if (key == "wave") {
        if (!Count(v, 1, why)) return false;
        static const std::pair<const char*, Wave> kWaves[] = {{"square", Wave::Square},
                                                              {"saw", Wave::Saw},
                                                              {"sine", Wave::Sine},
                                                              {"triangle", Wave::Triangle},
                                                              {"noise", Wave::Noise}};
        for (const auto& [name, wave] : kWaves) {
            if (v[0] == name) {
                l.wave = wave;
                return true;
            }
        }
        why = "unknown wave '" + v[0] + "' (square, saw, sine, triangle or noise)";
        return false;
    }
    if (key == "arp") {
        double semis, time;
        if (!Count(v, 2, why) || !Number(v, 0, {-48, 48}, semis, why) || !Number(v, 1, kPositive, time, why))
            return false;
        // The text gives semitones first and the entry stores time first: "arp 7 0.1" becomes
        // {0.1, 7}. A further arp line adds an entry and does not replace those already there,
        // including ones copied by "like".
        l.arps.push_back({time, semis});
        return true;
    }
    if (key == "bits" || key == "crush") {
        double x;
        const Range r = key == "bits" ? Range{0, 24} : Range{1, 64};
        if (!Count(v, 1, why) || !Number(v, 0, r, x, why)) return false;
        // The range check has already bounded x, so the cast to int below cannot overflow. A value
        // such as 2.5 is refused instead of being cut to 2.
        if (x != std::floor(x)) {
            why = "'" + v[0] + "' is not a whole number";
            return false;
        }
        (key == "bits" ? l.bits : l.crush) = static_cast<int>(x);
        return true;
    }
    // why is still empty here, which marks the key itself as unknown.
    return false;
}

bool ParseRoles(std::string_view text, const std::string& path, RoleTable& out, std::vector<std::string>& errors) {
    // The caller's list may already hold errors from elsewhere; just those added from here on
    // decide the result.
    const size_t before = errors.size();
    int lineNo = 0;
    size_t pos = 0;
    // "<=" lets an empty last piece through, which is skipped as a line without words. A last line
    // with no newline sets pos to size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::vector<std::string> w = SplitWords(text.substr(pos, eol - pos));
        pos = eol + 1;
        ++lineNo;
        if (w.empty()) continue;
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        double db;
        if (w.size() != 2 || !ParseNumber(w[1], db) || db < -60 || db > 0) {
            errors.push_back(where + "a role and its loudness in dB (-60 to 0)");
            continue;
        }
        // emplace keeps the first loudness of a repeated role. The table is not cleared on entry,
        // so a role left from an earlier call counts as a repeat too.
        if (!out.emplace(w[0], db).second) errors.push_back(where + "a second role '" + w[0] + "'");
    }
    return errors.size() == before;
}

// Reads line by line into out, then applies what concerns the recipe as a whole. When the result
// is false, out may be half filled and must not be used.
bool ParseRecipe(std::string_view text, const std::string& name, const std::string& path, const RecipeLookup& lookup,
                 synth::Recipe& out, std::vector<std::string>& errors, const RoleTable& roles) {
    const size_t errorsBefore = errors.size();
    out = synth::Recipe{};
    out.seed = synth::HashText(name);
    // Kept aside until the last line is read, so it shifts layers written after it as well. A
    // base's own pitch is already in its frequencies: 440 Hz in a base with pitch 12 is 880, and a
    // recipe like it with pitch 12 gets 1760.
    double pitch = 0;
    // Points into out.layers, so whatever grows or replaces that vector has to set it again.
    Layer* current = nullptr;  // the layer keys go to; made on the first key
    bool anyLine = false;
    int lineNo = 0;

    // Problems of the whole recipe (found after the last line) name no line.
    auto fail = [&](const std::string& message) {
        std::string where = path;
        if (lineNo > 0) {
            where += ':';
            where += std::to_string(lineNo);
        }
        errors.push_back(where + ": " + message);
    };

    size_t pos = 0;
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        std::vector<std::string> w = SplitWords(line);
        if (w.empty()) continue;
        const std::string key = w[0];
        std::vector<std::string> values(w.begin() + 1, w.end());
        // Blank and comment lines do not count, so they may stand above "like".
        const bool first = !anyLine;
        anyLine = true;
        std::string why;

        if (key == "like") {
            if (!first) {
                fail("'like' must come first");
                continue;
            }
            if (values.size() != 1) {
                fail("'like' takes one recipe name");
                continue;
            }
            // Calling an empty std::function throws, hence the test. A null result covers a base
            // that does not exist, one that failed and one that leads back here.
            const synth::Recipe* base = lookup ? lookup(values[0]) : nullptr;
            if (!base) {
                fail("no usable recipe '" + values[0] + "' to be like");
                continue;
            }
            // The copy replaces the whole recipe, layers, role and peak included. Only the seed is
            // put back, so a copy keeps the one made from its own name.
            const uint32_t seed = out.seed;
            out = *base;
            out.seed = seed;
            // Keys right after "like" change the first inherited layer without needing a "layer 1"
            // line.
            current = out.layers.empty() ? nullptr : &out.layers.front();
        } else if (key == "layer") {
            double n = 0;
            if (values.empty()) {
                out.layers.emplace_back();
                current = &out.layers.back();
            } else if (values.size() == 1 && ParseNumber(values[0], n) && n >= 1 && n == std::floor(n) &&
                       n <= double(out.layers.size())) {
                // Layers are numbered from 1 in the text, so "layer 2" goes back to index 1.
                current = &out.layers[static_cast<size_t>(n) - 1];
            } else {
                fail("'layer' takes nothing (a new layer) or the number of a layer made before");
            }
        } else if (key == "pitch") {
            if (!Count(values, 1, why) || !Number(values, 0, {-48, 48}, pitch, why)) fail("pitch: " + why);
        } else if (key == "peak") {
            if (!Count(values, 1, why) || !Number(values, 0, {0, 1}, out.peak, why)) fail("peak: " + why);
        } else if (key == "role") {
            double offset = 0;
            // The lookup waits for the check that a value is there, since values[0] does not exist
            // on a bare "role" line.
            auto role = values.empty() ? roles.end() : roles.find(values[0]);
            if (values.empty() || values.size() > 2) {
                fail("role: a role, and a change of its loudness in dB if any");
            } else if (role == roles.end()) {
                fail("role: no role '" + values[0] + "' in " + kRolesFile);
            } else if (values.size() == 2 && !Number(values, 1, {-kMaxRoleOffset, kMaxRoleOffset}, offset, why)) {
                fail("role: " + why);
            } else {
                // A role listed at -12 with an offset of -2 gives a loudness of -14. Nothing is
                // set unless the whole line is right.
                out.role = role->first;
                out.normalise = true;
                out.loudness = role->second + offset;
            }
        } else if (key == "seed") {
            double s;
            // The upper bound is the largest uint32_t, so the cast cannot overflow. The name is
            // hashed along with the number.
            if (!Count(values, 1, why) || !Number(values, 0, {0, 4294967295.0}, s, why)) fail("seed: " + why);
            else out.seed = synth::HashText(name, static_cast<uint32_t>(s));
        } else {
            // A recipe with a single layer needs no "layer" line; its first layer key makes the
            // layer.
            if (!current) {
                out.layers.emplace_back();
                current = &out.layers.back();
            }
            if (!SetLayerKey(*current, key, values, why))
                fail(why.empty() ? "unknown key '" + key + "'" : key + ": " + why);
        }
    }
    // Zero makes fail leave the line number out from here on.
    lineNo = 0;
    if (out.layers.empty()) fail("no layers");
    if (pitch != 0) {
        // Twelve semitones double the frequency: pitch 12 turns 440 into 880, and -12 turns it
        // into 220. Results stop at 20000, the highest frequency the keys accept, so 15000 raised
        // by 12 becomes 20000.
        const double ratio = std::exp2(pitch / 12.0);
        for (Layer& l : out.layers) {
            l.freq = std::min(20000.0, l.freq * ratio);
            l.freqMin = std::min(20000.0, l.freqMin * ratio);
            l.freqMax = std::min(20000.0, l.freqMax * ratio);
        }
    }
    // Checked at the end because the length adds up several keys that may come in any order.
    // Attack 0.5, sustain 19 and release 1 make 20.5 s and are refused. One message is enough,
    // hence the break.
    for (const Layer& l : out.layers) {
        if (SecondsOf(l) > kMaxRecipeSeconds) {
            fail("a layer lasts longer than " + std::to_string(int(kMaxRecipeSeconds)) + " s");
            break;
        }
    }
    return errors.size() == errorsBefore;
}

// Parses by name with memory: done holds finished recipes, failed those not to try again,
// inProgress the chain of "like" being followed now.
std::map<std::string, synth::Recipe> ParseRecipes(const std::vector<RecipeSource>& sources,
                                                  std::vector<std::string>& errors, const RoleTable& roles) {
    std::map<std::string, const RecipeSource*> byName;
    for (const RecipeSource& s : sources) {
        // The first source of a name wins; a later one is reported and not parsed. The pointers
        // refer to the caller's vector, which must stay unchanged during the call.
        if (!byName.emplace(s.name, &s).second) errors.push_back(s.path + ": a second recipe named '" + s.name + "'");
    }
    std::map<std::string, synth::Recipe> done;
    std::set<std::string> failed, inProgress;

    // Passed to ParseRecipe as its lookup, so it calls itself through "like"; a std::function
    // gives the lambda a name to do that by.
    std::function<const synth::Recipe*(const std::string&)> get = [&](const std::string& name) -> const synth::Recipe* {
        if (auto it = done.find(name); it != done.end()) return &it->second;
        if (failed.count(name)) return nullptr;
        auto src = byName.find(name);
        if (src == byName.end()) return nullptr;
        // If a is like b and b is like a, get(a) starts b, which asks for a again while a is still
        // in the set. That call reports the circle and returns null, so b fails and then a does.
        if (!inProgress.insert(name).second) {
            errors.push_back(src->second->path + ": 'like' goes round in a circle");
            failed.insert(name);
            return nullptr;
        }
        synth::Recipe r;
        const bool ok = ParseRecipe(src->second->text, name, src->second->path, get, r, errors, roles);
        inProgress.erase(name);
        if (!ok) {
            failed.insert(name);
            return nullptr;
        }
        // Map entries stay where they are when others are added, so the pointer remains good while
        // further recipes are parsed.
        return &done.emplace(name, std::move(r)).first->second;
    };
    for (const auto& [name, src] : byName) get(name);
    return done;
}

}  // namespace tc
