#include "settings/overlay_options.h"

#include <algorithm>

namespace nubrel::settings {

std::string default_overlay_background() { return "#10181e"; }
std::string default_overlay_text() { return "#f3efe4"; }
std::string default_overlay_border() { return "#e5c572"; }
std::string default_overlay_font() { return "sans"; }

const JsonRecordTable<OverlayOptions>& json_record_table(JsonTag<OverlayOptions>) {
  static const JsonRecordTable<OverlayOptions> table(
      "OverlayOptions", OverlayOptions{},
      {
          json_required("locked", &OverlayOptions::locked),
          json_field("scale", &OverlayOptions::scale).read_only(),
          json_field("width", &OverlayOptions::width),
          json_field("height", &OverlayOptions::height),
          json_field("text_scale", &OverlayOptions::text_scale),
          json_required("opacity", &OverlayOptions::opacity),
          json_required("x", &OverlayOptions::x),
          json_required("y", &OverlayOptions::y),
          json_field("background", &OverlayOptions::background),
          json_field("show_background", &OverlayOptions::show_background),
          json_field("text", &OverlayOptions::text).also_read_as("accent"),
          json_field("border", &OverlayOptions::border),
          json_field("show_border", &OverlayOptions::show_border),
          json_field("font", &OverlayOptions::font),
      });
  return table;
}

std::string normalized_overlay_mode(const std::string& mode) {
  return mode == kOverlayHidden ? kOverlayHidden : kOverlayStandard;
}

void migrate_overlay_scale(OverlayOptions& options) {
  if (options.scale) {
    double s = std::clamp(*options.scale, 0.1, 2.0);
    options.width = std::clamp(s * 380.0, 40.0, 2000.0);
    options.height = std::clamp(s * 260.0, 24.0, 2000.0);
    options.text_scale = std::clamp(s, 0.5, 2.5);
  }
  options.scale.reset();
}

}  // namespace nubrel::settings
