"""`make run` stops the services it started with its client: a quick second run finds their ports
free. The client leaves its voice room without a goodbye, which livekit-server waits out."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A reaped child of ours would be a zombie; these are not ours.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(") ")[1][0] != "Z"


def test_no_service_outlives_the_client():
    with tempfile.TemporaryDirectory() as folder:
        started = pathlib.Path(folder) / "services.json"
        environment = dict(
            os.environ,
            NUBREL_RUN="client",
            NUBREL_TEST_ROOT=folder,
            NUBREL_SERVICE_PORT="0",
            NUBREL_SERVICE_CONTROL_PORT="0",
        )
        environment.pop("NUBREL_LIVEKIT_PORT", None)
        environment.pop("NUBREL_LIVEKIT_URL", None)
        stand_in = [sys.executable, str(ROOT / "tests/scripts/run_client_stand_in.py"), str(started)]
        subprocess.run([str(ROOT / "scripts/test-services"), *stand_in], env=environment, check=True, timeout=120)
        services = json.loads(started.read_text())
        assert services, "the stand-in saw no service beside it"
        remaining = [pid for pid in services if alive(pid)]
        for pid in remaining:
            os.kill(pid, 9)
        assert remaining == [], f"still running after the client ended: {remaining}"
