import asyncio
import json

import aiohttp

from seed_ids import ALICE, BRUNO, LAPSED_ORG, LOGISTICS, OPEN_CODE, ORG


async def ticket(local, token, organization_id=ORG):
    answer = await local.api("POST", "/api/v1/events/ticket", token, {"organization_id": organization_id})
    assert answer.status == 200, answer.text
    return answer.json["ticket"]


async def frame(socket):
    message = await socket.receive(timeout=5)
    assert message.type == aiohttp.WSMsgType.TEXT, message
    return json.loads(message.data)


async def listening(local, token, organization_id=ORG):
    socket = await local.websocket()
    await socket.send_str(await ticket(local, token, organization_id))
    assert (await frame(socket))["kind"] == "ready"
    return socket


async def test_ticket_opens_the_stream_and_a_join_pushes_a_change(local):
    token = await local.sign_in(ALICE)
    socket = await listening(local, token)
    joined = await local.command(token, {"type": "network_join", "network_id": LOGISTICS})
    assert joined.status == 200
    change = await frame(socket)
    assert change["kind"] == "state.changed"
    assert change["change_kind"] == "network_join"
    assert change["organization_id"] == ORG
    await socket.close()


async def test_unknown_reused_or_missing_ticket_closes_the_stream(local):
    token = await local.sign_in(ALICE)
    used = await ticket(local, token)
    first = await local.websocket()
    await first.send_str(used)
    assert (await frame(first))["kind"] == "ready"

    for text in (used, "not-a-ticket", ""):
        socket = await local.websocket()
        await socket.send_str(text)
        message = await socket.receive(timeout=5)
        assert (message.type, message.data) == (aiohttp.WSMsgType.CLOSE, 4401), text
    await first.close()


async def test_ticket_needs_access_to_the_organisation_or_a_guest_seat(local):
    token = await local.sign_in(BRUNO)
    refused = await local.api("POST", "/api/v1/events/ticket", token, {"organization_id": LAPSED_ORG})
    assert (refused.status, refused.code) == (403, "subscription_required")

    space = (await local.api("GET", f"/api/v1/open-nubrel/{OPEN_CODE}", token)).json
    socket = await listening(local, token, space["organization_id"])
    await socket.close()


async def test_control_pushes_frames_and_closes_streams(local):
    alice = await listening(local, await local.sign_in(ALICE))
    bruno = await listening(local, await local.sign_in(BRUNO))
    assert len(await local.control("GET", "/control/events")) == 2

    sent = await local.control("POST", "/control/events/push",
                               {"user_id": ALICE, "frame": {"kind": "state.resync"}})
    assert sent == {"sent": 1}
    assert await frame(alice) == {"kind": "state.resync"}
    await local.control("POST", "/control/events/push", {"organization_id": ORG, "text": "not json"})
    assert (await bruno.receive(timeout=5)).data == "not json"
    assert (await alice.receive(timeout=5)).data == "not json"

    sent = await local.control("POST", "/control/events/push",
                               {"user_id": ALICE, "frame": {"kind": "state.changed"}, "times": 300})
    assert sent == {"sent": 1}
    for _ in range(300):
        assert await frame(alice) == {"kind": "state.changed"}
    too_many = {"user_id": ALICE, "frame": {"kind": "state.changed"}, "times": 1001}
    async with local.http.post(local.control_url + "/control/events/push", json=too_many) as refused:
        assert refused.status == 400

    closed = await local.control("POST", "/control/events/close", {"user_id": BRUNO, "code": 4000})
    assert closed == {"closed": 1}
    message = await bruno.receive(timeout=5)
    assert (message.type, message.data) == (aiohttp.WSMsgType.CLOSE, 4000)
    await asyncio.sleep(0.05)
    assert [l["user_id"] for l in await local.control("GET", "/control/events")] == [ALICE]
    await alice.close()
