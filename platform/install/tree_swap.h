// Swapping an update into a tree installed in a prefix. The new tree is unpacked beside the old
// one, in lib/, and moved in by renames, the program last. A swap that stops midway (a crash, a
// power cut) is finished by the next start of the program before it loads its libraries, so that
// start runs one whole version, old or new.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "base/result.h"

namespace nubrel::platform::install {

// lib/nubrel-update: the new tree once it is whole and checked; its being there marks a swap
// that has begun.
inline constexpr char kUpdateFolder[] = "nubrel-update";
// lib/nubrel-replaced: the old lib/nubrel/ until the swap ends.
inline constexpr char kReplacedFolder[] = "nubrel-replaced";

// Called before each rename of a swap with its number, from 0; answering false stops the swap
// there as a crash would. Only tests pass one.
using SwapStop = std::function<bool(int rename)>;

// Unpacks a tree archive (tree_archive.h) into a new folder beside the tree at `prefix`, checks
// it, and moves the whole tree in: the folder becomes lib/nubrel-update, each file under its
// share/ replaces its old copy, lib/nubrel/ is moved aside and the new one takes its place, and
// bin/nubrel is replaced last. Fails with "invalid_package" (the tree is left as it was) or
// "install_failed" (also when stopped, or when the folders are on different file systems, which
// renames cannot cross); once lib/nubrel-update exists, the next start finishes the swap.
Status install_tree_archive(const std::filesystem::path& prefix, std::span<const std::uint8_t> archive,
                            const SwapStop& stop = {});

// For a start of the program at `prefix`/bin/nubrel: finishes a swap that stopped midway and
// removes what an update left behind. True when it finished one: the program at bin/nubrel is
// then the new version, to be started in place of this process. Fails with "install_failed".
Result<bool> finish_interrupted_update(const std::filesystem::path& prefix, const SwapStop& stop = {});

}  // namespace nubrel::platform::install
