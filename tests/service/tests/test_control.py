import asyncio
import time

import aiohttp
import pytest

from seed_ids import ALICE, LOGISTICS, ORG


async def fault(local, **script):
    return await local.control("POST", "/control/faults", script)


async def test_scripted_answers_replace_the_real_one_for_their_count(local):
    token = await local.sign_in(ALICE)
    await fault(local, path="/api/v1/version", status=503, body={"code": "maintenance"}, times=1)
    await fault(local, path="/api/v1/me", method="POST", status=500, body_text="<html>oops</html>",
                content_type="text/html")
    first = await local.api("GET", "/api/v1/version", token)
    assert (first.status, first.code) == (503, "maintenance")
    assert (await local.api("GET", "/api/v1/version", token)).status == 200
    assert (await local.api("GET", "/api/v1/me", token)).status == 200
    html = await local.api("POST", "/api/v1/me", token)
    assert (html.status, html.text, html.headers["Content-Type"]) == (500, "<html>oops</html>", "text/html")
    await fault(local, path="/api/v1/me/organizations", status=204)
    empty = await local.api("GET", "/api/v1/me/organizations", token)
    assert (empty.status, empty.text) == (204, "")

    await local.control("DELETE", "/control/faults")
    assert await local.control("GET", "/control/faults") == []
    assert (await local.api("POST", "/api/v1/me", token)).status == 405


async def test_delay_then_the_real_answer(local):
    token = await local.sign_in(ALICE)
    await fault(local, path="/api/v1/version", delay_ms=300)
    started = time.monotonic()
    answer = await local.api("GET", "/api/v1/version", token)
    assert answer.status == 200 and time.monotonic() - started >= 0.3


async def test_hangs_and_closed_connections(local):
    token = await local.sign_in(ALICE)
    await fault(local, path="/api/v1/version", mode="hang_before_headers", hang_ms=5000)
    with pytest.raises(asyncio.TimeoutError):
        await local.api("GET", "/api/v1/version", token, timeout=0.5)

    await fault(local, path="/api/v1/me", mode="hang_mid_body", status=200, body={"id": "x" * 100}, hang_ms=5000)
    async with local.http.get(local.api_url + "/api/v1/me", ssl=local.ssl) as response:
        assert response.status == 200
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(response.read(), 0.5)

    await fault(local, path="/api/v1/me/organizations", mode="close")
    with pytest.raises(aiohttp.ClientError):
        await local.api("GET", "/api/v1/me/organizations", token)

    await fault(local, path="/api/v1/events", status=500, body={"code": "events_down"})
    with pytest.raises(aiohttp.WSServerHandshakeError):
        await local.websocket()


async def test_recorded_requests_keep_method_path_headers_and_body(local):
    token = await local.sign_in(ALICE)
    await local.control("DELETE", "/control/requests")
    await local.command(token, {"type": "network_join", "network_id": LOGISTICS})
    await local.api("GET", f"/api/v1/me/networks?organization_id={ORG}", token)
    await local.api("POST", "/api/v1/telemetry", token, data=b"not json")

    recorded = await local.control("GET", "/control/requests")
    assert [(r["method"], r["path"]) for r in recorded] == [
        ("POST", "/api/v1/commands"), ("GET", "/api/v1/me/networks"), ("POST", "/api/v1/telemetry")]
    command = recorded[0]
    assert command["headers"]["Authorization"] == f"Bearer {token}"
    assert command["body"] == {"organization_id": ORG, "command": {"type": "network_join", "network_id": LOGISTICS}}
    assert recorded[1]["query"] == f"organization_id={ORG}"
    assert recorded[2]["body"] == "not json"

    only = await local.control("GET", f"/control/requests?path=/api/v1/telemetry&since={recorded[0]['seq']}")
    assert [r["seq"] for r in only] == [recorded[2]["seq"]]


async def test_same_idempotency_key_replays_the_first_answer(local):
    token = await local.sign_in(ALICE)
    command = {"organization_id": ORG, "command": {"type": "network_join", "network_id": LOGISTICS}}
    headers = {"Idempotency-Key": "2c5ea4c0-4067-4c8f-a9a1-3f1d1e1f1a10"}
    first = await local.api("POST", "/api/v1/commands", token, command, headers=headers)
    await local.control("POST", f"/control/networks/{LOGISTICS}", {"joined": {ALICE: False}})
    replay = await local.api("POST", "/api/v1/commands", token, command, headers=headers)
    assert replay.text == first.text
    assert (await local.networks(token))[LOGISTICS]["joined"] is False


async def test_reset_returns_to_the_seed(local):
    token = await local.sign_in(ALICE)
    await local.command(token, {"type": "network_join", "network_id": LOGISTICS})
    await local.control("POST", "/control/version", {"minimum_client_version": "9.0.0"})
    await fault(local, path="/api/v1/version", status=500)

    await local.control("POST", "/control/reset")
    assert await local.control("GET", "/control/requests") == []
    assert (await local.api("GET", "/api/v1/me", token)).status == 401
    token = await local.sign_in(ALICE)
    assert (await local.networks(token))[LOGISTICS]["joined"] is False
    assert (await local.api("GET", "/api/v1/version", token)).json["minimum_client_version"] == "0.5.0"


async def test_health_state_sessions_and_station_calls(local):
    assert await local.control("GET", "/control/health") == {"ok": True}
    token = await local.sign_in(ALICE)
    sessions = await local.control("GET", "/control/sessions")
    assert [(s["user_id"], s["access_token"]) for s in sessions] == [(ALICE, token)]

    changed = await local.control("POST", f"/control/stations/{ORG}", {
        "playback_state": "PLAYING", "source_kind": "REGISSEUR", "source_user_id": ALICE,
        "current_media_hash": "cd" * 32, "revision": 7, "started_at": None})
    assert changed["revision"] == 7 and changed["started_at"] is None
    station = (await local.api("GET", f"/api/v1/me/radio?organization_id={ORG}", token)).json
    assert (station["playback_state"], station["source_is_me"], station["revision"]) == ("PLAYING", True, 7)

    state = await local.control("GET", "/control/state")
    assert state["stations"][ORG]["revision"] == 7 and ALICE in state["users"]
