#pragma once
// Builds the one texture atlas from the sprite text files: parse, derive, render every frame and
// pack them all, each with a transparent texel around it, into one RGBA image.
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/sprite_format.h"

namespace platform {

// One sprite text file: where it came from (for messages) and what it says.
struct SpriteFile {
    std::string path;
    std::string text;
};

// Every *.px file under a folder (subfolders too), sorted by path. A missing or unreadable
// folder or file is reported in errors and skipped.
std::vector<SpriteFile> ReadSpriteFolder(const std::string& folder, std::vector<SpriteError>& errors);

// Builds the atlas; never throws for bad content. Errors are appended to errors; a sprite with
// an error is absent from the atlas (FrameOrTest shows the test sprite for it). The test sprite
// is always present: the built-in one stands in when the files do not give a working texTest.
Atlas BuildAtlas(const std::vector<SpriteFile>& files, std::vector<SpriteError>& errors);

// The same from an already resolved book.
Atlas BuildAtlas(const SpriteBook& book);

}  // namespace platform
