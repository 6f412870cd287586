from seed_ids import (ALICE, ALPHA, ALPHA_LEAD, ALPHA_SUPPORT, BRAVO, BRAVO_NET, BRIEFING, BRUNO, CHLOE, COMMAND,
                      LAPSED_ORG, LOBBY, LOGISTICS, OPEN_CODE, ORG, STAFF)


async def test_join_and_leave_through_commands_change_the_member_s_networks(local):
    token = await local.sign_in(BRUNO)
    before = await local.networks(token)
    assert before[LOGISTICS]["joined"] is False and before[LOGISTICS]["joinable"] is True

    joined = await local.command(token, {"type": "network_join", "network_id": LOGISTICS})
    assert joined.status == 200 and joined.json["joined"] is True
    after = await local.networks(token)
    assert after[LOGISTICS]["joined"] is True
    assert (after[LOGISTICS]["rx"], after[LOGISTICS]["tx"]) == (True, True)
    assert {"id": BRUNO, "name": "Bruno Petit"} in after[LOGISTICS]["participants"]

    await local.command(token, {"type": "network_leave", "network_id": LOGISTICS})
    assert (await local.networks(token))[LOGISTICS]["joined"] is False


async def test_network_commands_refused_by_rights(local):
    token = await local.sign_in(BRUNO)
    cases = [
        ({"type": "network_join", "network_id": STAFF}, 403, "permission_denied"),
        ({"type": "network_leave", "network_id": COMMAND}, 403, "permission_denied"),
        ({"type": "network_join", "network_id": ALPHA_LEAD}, 403, "permission_denied"),
        ({"type": "network_join", "network_id": "00000000-0000-4000-8000-000000000000"}, 404, "network_not_found"),
        ({"type": "network_dance", "network_id": LOGISTICS}, 400, "unknown_command"),
    ]
    for command, status, code in cases:
        answer = await local.command(token, command)
        assert (answer.status, answer.code) == (status, code), command


async def test_rights_are_per_member_and_changed_through_control(local):
    alice, bruno = await local.sign_in(ALICE), await local.sign_in(BRUNO)
    for token in (alice, bruno):
        await local.command(token, {"type": "network_join", "network_id": BRIEFING})
    assert (await local.networks(alice))[BRIEFING]["tx"] is True
    assert (await local.networks(bruno))[BRIEFING]["tx"] is False

    await local.control("POST", f"/control/networks/{BRIEFING}",
                        {"rights": {BRUNO: {"rx": True, "tx": True}}, "priority": 7})
    view = (await local.networks(bruno))[BRIEFING]
    assert (view["tx"], view["priority"]) == (True, 7)


async def test_open_operation_admits_at_once_and_a_managed_one_waits_for_approval(local):
    token = await local.sign_in(BRUNO)
    joined = await local.command(token, {"type": "operation_join", "operation_id": ALPHA})
    assert joined.json["participant_state"] == "APPROVED"
    networks = await local.networks(token)
    assert networks[ALPHA_LEAD]["joined"] is True and networks[ALPHA_LEAD]["operation_id"] == ALPHA
    assert networks[ALPHA_SUPPORT]["joined"] is False and networks[ALPHA_SUPPORT]["joinable"] is True

    requested = await local.command(token, {"type": "operation_join", "operation_id": BRAVO})
    assert requested.json["participant_state"] == "REQUESTED"
    assert (await local.networks(token))[BRAVO_NET]["joined"] is False
    await local.control("POST", f"/control/operations/{BRAVO}", {"participants": {BRUNO: "APPROVED"}})
    assert (await local.networks(token))[BRAVO_NET]["joined"] is True

    left = await local.api("POST", "/api/v1/commands", token,
                           {"command": {"type": "operation_leave", "operation_id": ALPHA}})
    assert left.status == 200 and left.json["participant_state"] is None
    assert (await local.networks(token))[ALPHA_LEAD]["joined"] is False
    operations = await local.api("GET", f"/api/v1/me/operations?organization_id={ORG}", token)
    assert {o["id"]: o["participant_state"] for o in operations.json} == {ALPHA: None, BRAVO: "APPROVED"}


async def test_organisation_access_codes(local):
    bruno = await local.sign_in(BRUNO)
    chloe = await local.sign_in(CHLOE)
    listed = await local.api("GET", "/api/v1/me/organizations", bruno)
    assert {o["id"]: o["service_available"] for o in listed.json} == {ORG: True, LAPSED_ORG: False}

    await local.control("POST", f"/control/organizations/{ORG}", {"members": {BRUNO: {"client_access": False}}})
    cases = [
        (bruno, LAPSED_ORG, "subscription_required"),
        (bruno, ORG, "client_access_required"),
        (chloe, ORG, "permission_denied"),
    ]
    for token, organization_id, code in cases:
        answer = await local.api("GET", f"/api/v1/me/networks?organization_id={organization_id}", token)
        assert (answer.status, answer.code) == (403, code)
    alice = await local.networks(await local.sign_in(ALICE))
    assert COMMAND in alice


async def test_open_space_by_invitation_code(local):
    token = await local.sign_in(CHLOE)
    space = await local.api("GET", f"/api/v1/open-nubrel/{OPEN_CODE}", token)
    assert space.status == 200
    assert space.json["name"] == "Salon ouvert"
    assert [n["id"] for n in space.json["networks"]][0] == LOBBY
    unknown = await local.api("GET", "/api/v1/open-nubrel/" + "x" * 40, token)
    assert (unknown.status, unknown.code) == (404, "invalid_invitation")
