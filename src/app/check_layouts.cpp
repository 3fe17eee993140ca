/*
 * Reports the layout errors kept from loading together with those found by checking against the
 * atlas, and returns 1 if there are any, else 0.
 */
#include "app/check_layouts.h"

#include <ostream>

#include "app/app.h"

namespace tc {

int CheckLayouts(const AppContext& app, std::ostream& out) {
    // A copy, because app is const and more errors are appended.
    std::vector<platform::ui::LayoutError> errors = app.layoutErrors;
    const std::vector<platform::ui::LayoutError> built = app.layouts.Check(app.atlas);
    errors.insert(errors.end(), built.begin(), built.end());
    for (const platform::ui::LayoutError& e : errors) out << "layout error: " << e.Format() << "\n";
    out << "layout errors: " << errors.size() << " (" << app.layouts.LayoutNames().size() << " layouts, "
        << app.layouts.TemplateNames().size() << " templates)\n";
    return errors.empty() ? 0 : 1;
}

}  // namespace tc
