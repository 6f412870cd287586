import base64
import hashlib
import secrets
import urllib.parse

from seed_ids import BRUNO


def pkce_pair():
    verifier = base64.urlsafe_b64encode(secrets.token_bytes(32)).rstrip(b"=").decode()
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
    return verifier, challenge


async def start(local, challenge):
    answer = await local.api("POST", "/api/v1/auth/discord/start", json_body={"client": "desktop", "challenge": challenge})
    assert answer.status == 200, answer.text
    return answer.json


async def exchange(local, state, verifier):
    return await local.api("POST", "/api/v1/auth/exchange", json_body={"state": state, "verifier": verifier})


async def test_browser_approval_completes_the_exchange_for_the_right_verifier_only(local):
    verifier, challenge = pkce_pair()
    started = await start(local, challenge)
    authorize = urllib.parse.urlsplit(started["authorize_url"])
    assert f"{authorize.scheme}://{authorize.netloc}" == local.api_url

    assert (await exchange(local, started["state"], verifier)).status == 202

    page = await local.api("GET", f"{authorize.path}?{authorize.query}")
    assert page.status == 200 and started["state"] in page.text
    decision = await local.api("POST", "/auth/authorize",
                               data={"state": started["state"], "user_id": BRUNO, "decision": "approve"})
    assert decision.status == 302
    assert decision.headers["Location"] == "nubrel://auth/complete"

    wrong, _ = pkce_pair()
    refused = await exchange(local, started["state"], wrong)
    assert (refused.status, refused.code) == (400, "invalid_verifier")

    granted = await exchange(local, started["state"], verifier)
    assert granted.status == 200
    session = granted.json
    assert isinstance(session["access_token"], str) and isinstance(session["refresh_token"], str)
    assert isinstance(session["expires_at"], int)
    me = await local.api("GET", "/api/v1/me", session["access_token"])
    assert me.json["id"] == BRUNO

    again = await exchange(local, started["state"], verifier)
    assert (again.status, again.code) == (400, "invalid_state")


async def test_control_approval_and_denial(local):
    verifier, challenge = pkce_pair()
    approved = await start(local, challenge)
    denied = await start(local, pkce_pair()[1])

    await local.control("POST", "/control/auth/approve", {"state": approved["state"], "user_id": BRUNO})
    await local.control("POST", "/control/auth/deny", {"state": denied["state"]})

    assert (await exchange(local, approved["state"], verifier)).status == 200
    refused = await exchange(local, denied["state"], verifier)
    assert refused.status == 400  # the verifier of another sign-in
    pending = await local.control("GET", "/control/auth/pending")
    assert [p["state"] for p in pending] == [denied["state"]] and pending[0]["denied"]


async def test_denied_sign_in_is_refused_once_the_verifier_matches(local):
    verifier, challenge = pkce_pair()
    started = await start(local, challenge)
    await local.control("POST", "/control/auth/deny")
    refused = await exchange(local, started["state"], verifier)
    assert (refused.status, refused.code) == (403, "auth_denied")


async def test_start_refuses_what_is_not_a_desktop_s256_challenge(local):
    _, challenge = pkce_pair()
    cases = [
        ({"client": "web", "challenge": challenge}, "invalid_client"),
        ({"client": "desktop"}, "invalid_challenge"),
        ({"client": "desktop", "challenge": challenge[:-1]}, "invalid_challenge"),
        ({"client": "desktop", "challenge": challenge[:-1] + "="}, "invalid_challenge"),
        ({"client": "desktop", "challenge": 42}, "invalid_challenge"),
    ]
    for request_body, code in cases:
        answer = await local.api("POST", "/api/v1/auth/discord/start", json_body=request_body)
        assert (answer.status, answer.code) == (400, code), request_body
