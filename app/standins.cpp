#include "app/standins.h"

namespace nubrel::app {

Status standin_connect_voice() { return {}; }

}  // namespace nubrel::app
