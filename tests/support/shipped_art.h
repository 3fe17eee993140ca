#pragma once
// The atlas of the shipped sprite files, built once for a test suite, and the checks the art
// tests share.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/atlas_builder.h"

namespace testsupport {

// A test fixture whose suite shares one atlas built from assets/sprites.
class ShippedArt : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::vector<platform::SpriteError> errors;
        atlas_ = std::make_unique<platform::Atlas>(platform::BuildAtlas(
            platform::ReadSpriteFolder(TILECRYPT_SOURCE_ASSETS "/sprites", errors), errors));
    }
    static void TearDownTestSuite() { atlas_.reset(); }
    static const platform::SpriteSheet* Sheet(const std::string& name) { return atlas_->Find(name); }

    static inline std::unique_ptr<platform::Atlas> atlas_;
};

// Two frames show the same picture when they share one rectangle of the atlas (identical
// images are packed once).
inline bool SamePicture(const platform::Sprite* a, const platform::Sprite* b) {
    return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
}

}  // namespace testsupport
