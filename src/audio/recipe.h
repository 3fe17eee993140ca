#pragma once
// The text form of a sound effect: one parameter per line ("wave noise", "release 0.3"),
// layers separated by "layer", and "like NAME" to start from another effect. The format is
// described in assets/Audio/README.md.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "audio/synth.h"

namespace tc {

// A line split into words; a word starting with "#" begins a comment that runs to the end.
std::vector<std::string> SplitWords(std::string_view line);

// Sets one layer parameter. False with the reason in why when the key is not a layer key
// (why left empty) or its values are wrong (why says what is wrong).
bool SetLayerKey(synth::Layer& layer, const std::string& key, const std::vector<std::string>& values,
                 std::string& why);

// Parses one number; false when the whole word is not one.
bool ParseNumber(std::string_view word, double& out);

// Another recipe by name, for "like"; null when there is none.
using RecipeLookup = std::function<const synth::Recipe*(const std::string& name)>;

// How loud each role of effect sounds ("kill" -> -12 dB, as synth::Loudness measures), from
// the file "Audio/roles.txt": a role and its loudness a line.
using RoleTable = std::map<std::string, double>;
inline constexpr const char* kRolesFile = "roles.txt";
bool ParseRoles(std::string_view text, const std::string& path, RoleTable& out, std::vector<std::string>& errors);
// How far a recipe may set itself from its role's loudness ("role ui -2").
inline constexpr double kMaxRoleOffset = 6;

// Parses a recipe. Errors are "path:line: message"; false when there was any. A "role" line
// looks its loudness up in roles.
bool ParseRecipe(std::string_view text, const std::string& name, const std::string& path, const RecipeLookup& lookup,
                 synth::Recipe& out, std::vector<std::string>& errors, const RoleTable& roles = {});

struct RecipeSource {
    std::string name;  // the clip name: the file name without its extension
    std::string path;  // for messages
    std::string text;
};

// Parses every source; "like" may name any of them, in any order. A recipe with an error is
// left out, and so is every recipe built on it.
std::map<std::string, synth::Recipe> ParseRecipes(const std::vector<RecipeSource>& sources,
                                                  std::vector<std::string>& errors, const RoleTable& roles = {});

// The longest effect a recipe may describe: a typo ("sustain 40") must not eat memory.
inline constexpr double kMaxRecipeSeconds = 20.0;

}  // namespace tc
