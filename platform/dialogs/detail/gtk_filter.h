// The GTK filter that the GTK chooser shows for a FileFilter; a floating reference.
#pragma once

#include <gtk/gtk.h>

#include "platform/dialogs/file_chooser.h"

namespace nubrel::platform::dialogs::detail {

GtkFileFilter* gtk_filter_of(const FileFilter& filter);

}  // namespace nubrel::platform::dialogs::detail
