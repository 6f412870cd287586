import time

import jwt

from conftest import LIVEKIT_SECRET
from seed_ids import ALICE, BRUNO, ORG

RADIO_NETWORK = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e05"
MEDIA_HASH = "ab" * 32


def radio_command(action, revision=None, position_ms=None, media=False):
    return {
        "type": "radio_control", "action": action,
        "title": "Song" if media else None, "media_hash": MEDIA_HASH if media else None,
        "duration_ms": 180_000 if media else None, "position_ms": position_ms, "revision": revision,
    }


async def station(local, token):
    answer = await local.api("GET", f"/api/v1/me/radio?organization_id={ORG}", token)
    assert answer.status == 200, answer.text
    return answer.json


async def test_play_pause_resume_move_the_revision_and_the_source(local):
    alice, bruno = await local.sign_in(ALICE), await local.sign_in(BRUNO)
    played = await local.command(alice, radio_command("PLAY", position_ms=0, media=True))
    assert played.status == 200
    revision = played.json["revision"]
    seen = await station(local, alice)
    assert (seen["playback_state"], seen["source_is_me"], seen["source_kind"]) == ("PLAYING", True, "REGISSEUR")
    assert (seen["current_media_hash"], seen["revision"], seen["source_name"]) == (MEDIA_HASH, revision, "Alice")
    assert (await station(local, bruno))["source_is_me"] is False

    stale = await local.command(alice, radio_command("PAUSE", revision=revision - 1, position_ms=10))
    assert (stale.status, stale.code, stale.json["revision"]) == (409, "radio_revision_conflict", revision)
    paused = await local.command(alice, {"type": "radio_control", "action": "PAUSE", "position_ms": 42_000,
                                         "revision": revision})
    assert paused.json["revision"] == revision + 1
    seen = await station(local, alice)
    assert (seen["playback_state"], seen["current_position_ms"]) == ("PAUSED", 42_000)

    resumed = await local.command(alice, radio_command("RESUME", revision=revision + 1, position_ms=42_000))
    assert (await station(local, alice))["current_position_ms"] >= 42_000
    await local.command(alice, radio_command("RETURN_AUTO"))
    seen = await station(local, alice)
    assert (seen["source_kind"], seen["source_is_me"], seen["revision"]) == (
        "AUTOMATION", False, resumed.json["revision"] + 1)


async def test_only_operators_control_the_radio(local):
    bruno = await local.sign_in(BRUNO)
    refused = await local.command(bruno, radio_command("PLAY", media=True))
    assert (refused.status, refused.code) == (403, "permission_denied")
    operators = await local.api("GET", f"/api/v1/me/radio/regisseurs?organization_id={ORG}", bruno)
    assert operators.json == [{"id": ALICE, "name": "Alice", "avatar": None, "is_me": False}]


async def test_broadcast_credential_is_for_the_source_at_the_current_revision(local):
    alice = await local.sign_in(ALICE)
    path = "/api/v1/radio/session-credential"
    revision = (await local.command(alice, radio_command("PLAY", media=True))).json["revision"]
    stale = await local.api("POST", path, alice, {"organization_id": ORG, "revision": revision - 1})
    assert (stale.status, stale.code) == (409, "radio_revision_conflict")

    answer = await local.api("POST", path, alice, {"organization_id": ORG, "revision": revision})
    assert answer.status == 200 and answer.json["max_volume"] == 1.0
    claims = jwt.decode(answer.json["token"], LIVEKIT_SECRET, algorithms=["HS256"])
    assert claims["video"]["room"] == RADIO_NETWORK
    assert (claims["video"]["canPublish"], claims["video"]["canSubscribe"]) == (True, False)
    assert claims["sub"] != ALICE

    await local.command(alice, radio_command("STOP"))
    after = await local.api("POST", path, alice, {"organization_id": ORG, "revision": revision + 1})
    assert (after.status, after.code) == (403, "radio_not_source")


async def test_a_station_set_playing_without_a_clock_holds_its_position(local):
    alice = await local.sign_in(ALICE)
    await local.control("POST", f"/control/stations/{ORG}", {
        "playback_state": "PLAYING", "source_user_id": ALICE, "current_media_hash": MEDIA_HASH,
        "position_ms": 5_000, "started_at": None})
    assert (await station(local, alice))["current_position_ms"] == 5_000
    await local.control("POST", f"/control/stations/{ORG}", {"started_at": time.time() - 2})
    assert (await station(local, alice))["current_position_ms"] >= 7_000
