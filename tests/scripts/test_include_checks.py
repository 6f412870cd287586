"""The include checks hold the tree: scripts/check-platform-calls (only platform/ calls the operating
system) and scripts/check-layers (each library includes only its own layer and those below it). Each
passes on this tree and names every file that breaks its rule, and only those."""
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]

# For each check, files planted in an empty tree: their text, and whether the check must name them.
PLANTED = {
    "check-platform-calls": {
        "radio/reads.cpp": ("#include <sys/stat.h>\n", True),
        "base/pipe.h": ("  #  include <boost/asio/posix/stream_descriptor.hpp>\n", True),
        "app/signals.cpp": ("#include <csignal>\n", True),
        "app/portable.cpp": ("#include <filesystem>\n#include <string>\n", False),
        "platform/files/open_file.cpp": ("#include <fcntl.h>\n", False),
        "radio/testing/fixture.h": ("#include <unistd.h>\n", False),
        "radio/tools_test.cpp": ("#include <signal.h>\n", False),
    },
    "check-layers": {
        "settings/services.h": ('#include "audio-engine/engine.h"\n', True),
        "service/state.h": ('  #  include "app/native.h"\n', True),
        "app/ptt/events.cpp": ('#include "app/native.h"\n', True),
        "audio-engine/session/reconcile.cpp": ('#include "radio/records.h"\n', True),
        "base/json.h": ('#include "platform/files/open_file.h"\n', True),
        "app/ptt/latch.cpp": ('#include "app/ptt/latch.h"\n#include "service/account_state.h"\n', False),
        "audio-engine/session/rooms.cpp": ('#include "audio-engine/engine.h"\n#include <vector>\n', False),
        "app/setup.cpp": ('#include "app/ptt/ptt_state.h"\n#include "radio/records.h"\n', False),
        "settings/store_test.cpp": ('#include "app/native.h"\n', False),
        "service/testing/fixture.h": ('#include "audio-engine/engine.h"\n', False),
        "fuzz/answer_fuzz.cpp": ('#include "app/native.h"\n', False),
    },
}


def check(script, root):
    return subprocess.run([str(ROOT / "scripts" / script), str(root)], capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("script", PLANTED)
def test_the_tree_keeps_the_rule(script):
    outcome = check(script, ROOT)
    assert outcome.returncode == 0, outcome.stderr


@pytest.mark.parametrize("script", PLANTED)
def test_every_file_that_breaks_the_rule_is_named(script, tmp_path):
    files = PLANTED[script]
    for name, (text, _) in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    outcome = check(script, tmp_path)
    assert outcome.returncode == 1
    named = {line.split(":")[0] for line in outcome.stderr.splitlines()[1:]}
    assert named == {name for name, (_, flagged) in files.items() if flagged}
