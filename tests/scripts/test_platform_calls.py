"""Only platform/ calls the operating system: scripts/check-platform-calls holds the tree to it and
names every file outside platform/ that includes a system header."""
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts/check-platform-calls"


def check(root):
    return subprocess.run([str(CHECK), str(root)], capture_output=True, text=True, timeout=60)


def test_the_tree_calls_the_system_only_from_platform():
    outcome = check(ROOT)
    assert outcome.returncode == 0, outcome.stderr


def test_a_system_header_outside_platform_is_named(tmp_path):
    files = {
        "radio/reads.cpp": ("#include <sys/stat.h>\n", True),
        "base/pipe.h": ("  #  include <boost/asio/posix/stream_descriptor.hpp>\n", True),
        "app/signals.cpp": ("#include <csignal>\n", True),
        "app/portable.cpp": ("#include <filesystem>\n#include <string>\n", False),
        "platform/files/open_file.cpp": ("#include <fcntl.h>\n", False),
        "radio/testing/fixture.h": ("#include <unistd.h>\n", False),
        "radio/tools_test.cpp": ("#include <signal.h>\n", False),
    }
    for name, (text, _) in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    outcome = check(tmp_path)
    assert outcome.returncode == 1
    named = {line.split(":")[0] for line in outcome.stderr.splitlines()[1:]}
    assert named == {name for name, (_, flagged) in files.items() if flagged}
