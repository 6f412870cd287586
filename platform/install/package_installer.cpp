#include "platform/install/package_installer.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <string_view>

#include "platform/process/child_process.h"
#include "platform/process/search_path.h"

namespace nubrel::platform::install {

namespace {

constexpr char kDebianPackageType[] = "application/vnd.debian.binary-package";

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, ObjectUnref>;

// An archive manager opens .deb files too; only a package manager installs them.
bool installs_packages(GAppInfo* application) {
  if (!G_IS_DESKTOP_APP_INFO(application)) return false;
  const char* categories = g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(application));
  if (categories == nullptr) return false;
  for (std::string_view rest = categories; !rest.empty();) {
    const auto end = rest.find(';');
    if (rest.substr(0, end) == "PackageManager") return true;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

AppInfo software_installer() {
  AppInfo preferred(g_app_info_get_default_for_type(kDebianPackageType, FALSE));
  if (preferred && installs_packages(preferred.get())) return preferred;
  GList* all = g_app_info_get_all_for_type(kDebianPackageType);
  AppInfo found;
  for (GList* item = all; item != nullptr && !found; item = item->next) {
    auto* application = static_cast<GAppInfo*>(item->data);
    if (installs_packages(application)) found.reset(G_APP_INFO(g_object_ref(application)));
  }
  g_list_free_full(all, g_object_unref);
  return found;
}

}  // namespace

Result<PackageInstaller> find_package_installer() {
  auto setsid = process::find_on_search_path("setsid");
  auto pkexec = process::find_on_search_path("pkexec");
  auto apt_get = process::find_on_search_path("apt-get");
  if (setsid && pkexec && apt_get) {
    // pkexec asks on behalf of its parent and refuses one that has ended: setsid stays to be that
    // parent once this program has ended, in a session of its own. --no-remove stops apt-get
    // rather than let it remove another package to make room.
    return PackageInstaller{{setsid->string(), "--fork", "--wait", pkexec->string(), apt_get->string(), "install",
                             "--yes", "--no-remove"},
                            "",
                            "pkexec apt-get"};
  }
  if (AppInfo application = software_installer()) {
    const char* id = g_app_info_get_id(application.get());
    if (id != nullptr) return PackageInstaller{{}, id, g_app_info_get_name(application.get())};
  }
  return error(errc::installer_unavailable);
}

Status start_package_installer(const PackageInstaller& installer, const std::filesystem::path& package) {
  if (!installer.command.empty()) {
    process::Command command{installer.command.front(),
                             {installer.command.begin() + 1, installer.command.end()}};
    command.arguments.push_back(package.string());
    command.own_process_group = true;
    auto child = process::Child::start(command);
    if (!child.ok()) return error(errc::installer_unavailable);
    child->detach();
    return {};
  }
  AppInfo application(G_APP_INFO(g_desktop_app_info_new(installer.application.c_str())));
  if (!application) return error(errc::installer_unavailable);
  GFile* file = g_file_new_for_path(package.c_str());
  GList files{file, nullptr, nullptr};
  GError* failure = nullptr;
  const bool launched = g_app_info_launch(application.get(), &files, nullptr, &failure);
  g_object_unref(file);
  g_clear_error(&failure);
  return launched ? Status{} : error(errc::installer_unavailable);
}

}  // namespace nubrel::platform::install
