// The files the page loads, built into the program: its stylesheet, its
// script and its icon, kept as files of their own under assets/. Nothing
// is read from disk or fetched elsewhere.
#ifndef TORVALIN_DASHBOARD_DASHBOARD_ASSETS_H_
#define TORVALIN_DASHBOARD_DASHBOARD_ASSETS_H_

#include <span>
#include <string_view>

namespace torvalin {

struct Asset {
  std::string_view path;          // "/app.css"
  std::string_view content_type;  // "text/css; charset=utf-8"
  std::string_view body;
};

std::span<const Asset> Assets();

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_DASHBOARD_ASSETS_H_
