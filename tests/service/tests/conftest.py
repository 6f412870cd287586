"""One local service per test session on free ports; each test starts from the seed."""
import json
import os
import pathlib
import ssl
import subprocess
import sys
import time

import aiohttp
import pytest

from seed_ids import ALICE, ORG

HERE = pathlib.Path(__file__).resolve().parent.parent
# The local LiveKit server's, when the test command started one.
LIVEKIT_KEY = os.environ.get("NUBREL_LIVEKIT_KEY", "testkey")
LIVEKIT_SECRET = os.environ.get("NUBREL_LIVEKIT_SECRET", "a-test-secret-that-is-long-enough-for-hs256")
LIVEKIT_URL = os.environ.get("NUBREL_LIVEKIT_URL", "ws://127.0.0.1:7880")


class Answer:
    def __init__(self, status, text, headers):
        self.status = status
        self.text = text
        self.headers = headers

    @property
    def json(self):
        return json.loads(self.text)

    @property
    def code(self):
        return self.json.get("code")


class LocalService:
    def __init__(self, info, http):
        self.api_url = info["api_url"]
        self.control_url = info["control_url"]
        self.ws_url = self.api_url.replace("https://", "wss://", 1) + "/api/v1/events"
        self.ssl = ssl.create_default_context(cafile=info["ca_bundle"])
        self.http = http

    async def api(self, method, path, token=None, json_body=None, data=None, headers=None, timeout=10):
        headers = dict(headers or {})
        if token is not None:
            headers["Authorization"] = f"Bearer {token}"
        async with self.http.request(
            method, self.api_url + path, json=json_body, data=data, headers=headers, ssl=self.ssl,
            allow_redirects=False, timeout=aiohttp.ClientTimeout(total=timeout),
        ) as response:
            return Answer(response.status, await response.text(), response.headers)

    async def control(self, method, path, json_body=None):
        async with self.http.request(method, self.control_url + path, json=json_body) as response:
            assert response.status == 200, await response.text()
            return await response.json()

    async def sign_in(self, user_id=ALICE):
        return (await self.control("POST", "/control/sessions", {"user_id": user_id}))["access_token"]

    async def command(self, token, command, organization_id=ORG):
        return await self.api("POST", "/api/v1/commands", token,
                              {"organization_id": organization_id, "command": command})

    async def networks(self, token, organization_id=ORG):
        answer = await self.api("GET", f"/api/v1/me/networks?organization_id={organization_id}", token)
        assert answer.status == 200, answer.text
        return {network["id"]: network for network in answer.json}

    async def websocket(self):
        return await self.http.ws_connect(self.ws_url, ssl=self.ssl)


def start_service(data, *extra):
    """The service process and its ready file's content once it listens."""
    ready = data / "ready.json"
    ready.unlink(missing_ok=True)
    environment = dict(os.environ, NUBREL_LIVEKIT_URL=LIVEKIT_URL, NUBREL_LIVEKIT_KEY=LIVEKIT_KEY,
                       NUBREL_LIVEKIT_SECRET=LIVEKIT_SECRET)
    process = subprocess.Popen(
        [sys.executable, str(HERE / "serve.py"), "--port", "0", "--control-port", "0", "--data", str(data),
         "--ready-file", str(ready), *extra],
        env=environment,
    )
    deadline = time.monotonic() + 20
    while not ready.exists():
        assert process.poll() is None, "the local service ended before it was ready"
        assert time.monotonic() < deadline, "the local service did not become ready"
        time.sleep(0.05)
    return process, json.loads(ready.read_text())


def stop_service(process):
    process.terminate()
    assert process.wait(timeout=10) == 0


@pytest.fixture(scope="session")
def service_process(tmp_path_factory):
    process, info = start_service(tmp_path_factory.mktemp("service"), "--fresh")
    yield info
    stop_service(process)


@pytest.fixture
async def local(service_process):
    async with aiohttp.ClientSession() as http:
        service = LocalService(service_process, http)
        await service.control("POST", "/control/reset")
        yield service
