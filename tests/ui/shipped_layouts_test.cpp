// The shipped screen layouts read and build without an error of their own (sprites that are still
// being drawn are --check-assets's report, not a failure here).
#include <gtest/gtest.h>

#include "platform/assets.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "../support/shipped_art.h"
#include "ui/components.h"
#include "ui/image_text.h"

namespace tc {
namespace {

class ShippedLayouts : public testsupport::ShippedArt {};

TEST_F(ShippedLayouts, EveryLayoutAndTemplateBuilds) {
    RegisterUiComponents();
    platform::Assets assets;
    ASSERT_TRUE(assets.SetRoot(TILECRYPT_SOURCE_ASSETS));
    platform::ui::LayoutLibrary lib;
    std::vector<platform::ui::LayoutError> errors;
    lib.LoadFolder(assets, errors);
    for (const platform::ui::LayoutError& e : lib.Check(*atlas_)) {
        if (e.message.rfind("no sprite named", 0) != 0) errors.push_back(e);
    }
    for (const platform::ui::LayoutError& e : errors) ADD_FAILURE() << e.Format();
    EXPECT_TRUE(lib.HasLayout("Example"));
    platform::ui::UiSystem::Reset();
    ImageText::ResetClassState();
}

}  // namespace
}  // namespace tc
