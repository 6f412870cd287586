"""Each library includes only its own layer and those below it: scripts/check-layers holds the
tree to the order and names every include of a layer above."""
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts/check-layers"


def check(root):
    return subprocess.run([str(CHECK), str(root)], capture_output=True, text=True, timeout=60)


def test_the_tree_keeps_its_layers():
    outcome = check(ROOT)
    assert outcome.returncode == 0, outcome.stderr


def test_an_include_of_a_layer_above_is_named(tmp_path):
    files = {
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
    }
    for name, (text, _) in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    outcome = check(tmp_path)
    assert outcome.returncode == 1
    named = {line.split(":")[0] for line in outcome.stderr.splitlines()[1:]}
    assert named == {name for name, (_, flagged) in files.items() if flagged}
