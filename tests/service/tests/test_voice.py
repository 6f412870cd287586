import jwt

from conftest import LIVEKIT_KEY, LIVEKIT_SECRET, LIVEKIT_URL
from seed_ids import ALICE, BRIEFING, BRUNO, COMMAND, LOBBY, LOGISTICS, OPEN_CODE


def claims_of(token):
    return jwt.decode(token, LIVEKIT_SECRET, algorithms=["HS256"], options={"verify_aud": False})


async def credential(local, token, network_id):
    return await local.api("POST", f"/api/v1/networks/{network_id}/session-credential", token, {})


async def test_room_token_names_the_network_and_grants_the_member_s_rights(local):
    bruno = await local.sign_in(BRUNO)
    await local.command(bruno, {"type": "network_join", "network_id": BRIEFING})
    cases = [(COMMAND, True, True), (BRIEFING, True, False)]
    for network_id, subscribe, publish in cases:
        answer = await credential(local, bruno, network_id)
        assert answer.status == 200, answer.text
        assert answer.json["url"] == LIVEKIT_URL
        claims = claims_of(answer.json["token"])
        assert claims["iss"] == LIVEKIT_KEY and claims["sub"] == BRUNO and claims["name"] == "Bruno Petit"
        assert claims["video"]["room"] == network_id and claims["video"]["roomJoin"] is True
        assert (claims["video"]["canSubscribe"], claims["video"]["canPublish"]) == (subscribe, publish)
        assert claims["nbf"] < claims["exp"]


async def test_credentials_name_the_livekit_server_a_test_chose_until_the_reset(local):
    bruno = await local.sign_in(BRUNO)
    for url, named in [("ws://127.0.0.1:1", "ws://127.0.0.1:1"), (None, LIVEKIT_URL), ("ws://127.0.0.1:2", "ws://127.0.0.1:2")]:
        await local.control("POST", "/control/livekit", {"url": url})
        assert (await credential(local, bruno, COMMAND)).json["url"] == named
    await local.control("POST", "/control/reset")
    assert (await credential(local, await local.sign_in(BRUNO), COMMAND)).json["url"] == LIVEKIT_URL


async def test_room_token_only_for_joined_networks(local):
    bruno = await local.sign_in(BRUNO)
    refused = await credential(local, bruno, LOGISTICS)
    assert (refused.status, refused.code) == (403, "permission_denied")
    assert (await credential(local, bruno, "not-a-uuid")).status == 400


async def test_open_space_credential_for_guests_of_the_space(local):
    token = await local.sign_in(ALICE)
    path = f"/api/v1/open-nubrel/{OPEN_CODE}/credential"
    assert (await local.api("POST", path, token, {"network_id": LOBBY})).code == "permission_denied"
    await local.api("GET", f"/api/v1/open-nubrel/{OPEN_CODE}", token)
    answer = await local.api("POST", path, token, {"network_id": LOBBY})
    assert claims_of(answer.json["token"])["video"]["room"] == LOBBY
    assert (await local.api("POST", path, token, {"network_id": COMMAND})).code == "network_not_found"


async def test_minimum_version_is_set_through_control(local):
    token = await local.sign_in(ALICE)
    assert (await local.api("GET", "/api/v1/version", token)).json == {"minimum_client_version": "0.5.0"}
    await local.control("POST", "/control/version", {"minimum_client_version": "0.6.0-beta.1"})
    assert (await local.api("GET", "/api/v1/version", token)).json["minimum_client_version"] == "0.6.0-beta.1"
    assert (await local.api("GET", "/api/v1/version")).status == 401
