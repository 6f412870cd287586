from seed_ids import ALICE


async def refresh(local, refresh_token):
    return await local.api("POST", "/api/v1/auth/session/refresh", json_body={"refresh_token": refresh_token})


async def test_expired_access_token_is_refused_until_the_refresh_rotates_both_tokens(local):
    first = await local.control("POST", "/control/sessions", {"user_id": ALICE})
    assert (await local.api("GET", "/api/v1/me", first["access_token"])).status == 200

    await local.control("POST", "/control/sessions/expire", {"user_id": ALICE})
    expired = await local.api("GET", "/api/v1/me", first["access_token"])
    assert (expired.status, expired.code) == (401, "session_expired")

    rotated = await refresh(local, first["refresh_token"])
    assert rotated.status == 200
    second = rotated.json
    assert second["access_token"] != first["access_token"]
    assert second["refresh_token"] != first["refresh_token"]
    assert second["expires_at"] > first["expires_at"] - 3600

    assert (await local.api("GET", "/api/v1/me", second["access_token"])).status == 200
    assert (await local.api("GET", "/api/v1/me", first["access_token"])).code == "session_required"
    reused = await refresh(local, first["refresh_token"])
    assert (reused.status, reused.code) == (401, "session_expired")


async def test_short_lived_session_expires_by_itself(local):
    session = await local.control("POST", "/control/sessions", {"user_id": ALICE, "expires_in": 0})
    assert (await local.api("GET", "/api/v1/me", session["access_token"])).code == "session_expired"


async def test_revoked_session_refuses_its_refresh_and_logout_ends_a_session(local):
    revoked = await local.control("POST", "/control/sessions", {"user_id": ALICE})
    kept = await local.control("POST", "/control/sessions", {"user_id": ALICE})
    await local.control("POST", "/control/sessions/expire",
                        {"access_token": revoked["access_token"], "revoke": True})
    assert (await refresh(local, revoked["refresh_token"])).status == 401
    assert (await local.api("GET", "/api/v1/me", kept["access_token"])).status == 200

    logout = await local.api("POST", "/api/v1/auth/logout", kept["access_token"], json_body={})
    assert (logout.status, logout.json) == (200, {})
    assert (await local.api("GET", "/api/v1/me", kept["access_token"])).status == 401
    assert (await refresh(local, kept["refresh_token"])).status == 401


async def test_missing_or_malformed_bearer_is_session_required(local):
    for headers in ({}, {"Authorization": "Basic abc"}, {"Authorization": "Bearer "}):
        answer = await local.api("GET", "/api/v1/me/organizations", headers=headers)
        assert (answer.status, answer.code) == (401, "session_required"), headers
