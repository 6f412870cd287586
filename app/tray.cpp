#include "app/tray.h"

namespace nubrel::app {

TrayMenu tray_menu(const std::string& language) {
  return TrayMenu{kTrayTooltip, {{"show", "NUBREL"}, {"quit", language == "fr" ? "Quitter" : "Quit"}}};
}

void on_tray_menu_event(AppHandle& app, std::string_view item) {
  if (item == "show") {
    // A minimised window stays minimised: only a deep link or a second start unminimises.
    if (!app.has_window(kMainWindow)) return;
    (void)app.show(kMainWindow);
    (void)app.focus(kMainWindow);
  } else if (item == "quit") {
    app.exit_app(0);
  }
}

}  // namespace nubrel::app
