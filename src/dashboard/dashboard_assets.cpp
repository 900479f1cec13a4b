#include "dashboard/dashboard_assets.h"

namespace torvalin {

// The bytes of the files under assets/, which the build turns into C++
// sources (cmake/embed_file.cmake).
namespace embedded {
std::string_view StyleSheet();
std::string_view Script();
std::string_view Icon();
}  // namespace embedded

std::span<const Asset> Assets() {
  static const Asset assets[] = {
      // Light by default, dark when the browser prefers it; one column on a
      // phone, the summary's boxes side by side where there is room. Wide
      // content (the chart, the table) scrolls inside its own box, never
      // the page.
      {"/app.css", "text/css; charset=utf-8", embedded::StyleSheet()},
      // What a pointer adds to the page: the figures of a bar on hover or
      // tap, tabs without a reload, "Collect now" with its lines as they
      // come. The page works without it.
      {"/app.js", "text/javascript; charset=utf-8", embedded::Script()},
      // A flame-blue gas meter dial.
      {"/favicon.svg", "image/svg+xml", embedded::Icon()},
  };
  return assets;
}

}  // namespace torvalin
