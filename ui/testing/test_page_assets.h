// The small page of ui/testdata/page, embedded for tests whatever page the program carries.
#pragma once

#include "ui/asset_store.h"

namespace nubrel::ui {
extern const AssetStoreData kTestPageAssets;
}
