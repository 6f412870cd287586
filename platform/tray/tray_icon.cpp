#include "platform/tray/tray_icon.h"

#include <libayatana-appindicator/app-indicator.h>

#include <memory>

#include "base/contained.h"

namespace nubrel::platform::tray {

namespace {

struct ItemHandler {
  std::string id;
  std::shared_ptr<std::function<void(std::string_view)>> on_item;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* handler = static_cast<ItemHandler*>(data);
  run_contained("tray item " + handler->id, [handler] { (*handler->on_item)(handler->id); });
}

void forget_handler(gpointer data, GClosure*) { delete static_cast<ItemHandler*>(data); }

}  // namespace

Status create_tray_icon(std::string_view app_id, std::string_view title, const TrayImage& image,
                        const std::vector<MenuItem>& items, std::function<void(std::string_view item)> on_item) {
  if (gdk_display_get_default() == nullptr) return error(errc::tray_unavailable);
  GtkWidget* menu = gtk_menu_new();
  if (menu == nullptr) return error(errc::tray_unavailable);
  auto shared = std::make_shared<std::function<void(std::string_view)>>(std::move(on_item));
  for (const auto& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
    g_signal_connect_data(entry, "activate", G_CALLBACK(on_activate), new ItemHandler{item.id, shared},
                          forget_handler, GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  AppIndicator* indicator = app_indicator_new_with_path(std::string(app_id).c_str(), image.icon_name.c_str(),
                                                        APP_INDICATOR_CATEGORY_COMMUNICATIONS,
                                                        image.folder.c_str());
  if (indicator == nullptr) return error(errc::tray_unavailable);
  app_indicator_set_title(indicator, std::string(title).c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  // Kept for the life of the process, like the menu it holds.
  g_object_set_data(G_OBJECT(menu), "nubrel-indicator", indicator);
  return {};
}

}  // namespace nubrel::platform::tray
