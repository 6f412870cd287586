// Look and placement of the overlay window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json_record.h"

namespace nubrel::settings {

std::string default_overlay_background();
std::string default_overlay_text();
std::string default_overlay_border();
std::string default_overlay_font();

struct OverlayOptions {
  bool locked = true;
  std::optional<double>
      scale;  // overall scale of older files: read, turned into sizes at start, never written
  double width = 380.0;  // logical pixels
  double height = 260.0;
  double text_scale = 1.0;
  double opacity = 0.92;
  std::int32_t x = 24;  // physical pixels
  std::int32_t y = 24;
  std::string background = default_overlay_background();
  bool show_background = true;
  std::string text = default_overlay_text();
  std::string border = default_overlay_border();
  bool show_border = true;
  std::string font = default_overlay_font();
  friend bool operator==(const OverlayOptions&, const OverlayOptions&) = default;
};

inline OverlayOptions clone_overlay_options(const OverlayOptions& options) { return options; }

const JsonRecordTable<OverlayOptions>& json_record_table(JsonTag<OverlayOptions>);

inline constexpr char kOverlayHidden[] = "HIDDEN";
inline constexpr char kOverlayStandard[] = "STANDARD";

// Every overlay text but exactly "HIDDEN" shows the overlay, and is stored as "STANDARD".
std::string normalized_overlay_mode(const std::string& mode);

// Turns a present legacy `scale` into width, height and text scale, then clears it.
void migrate_overlay_scale(OverlayOptions& options);

}  // namespace nubrel::settings
