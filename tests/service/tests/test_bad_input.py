from seed_ids import ALICE, LOGISTICS, ORG


async def test_malformed_requests_answer_4xx_with_a_code_and_the_service_stays_up(local):
    token = await local.sign_in(ALICE)
    json_header = {"Content-Type": "application/json"}
    cases = [
        ("POST", "/api/v1/commands", b"{not json", 400, "invalid_json"),
        ("POST", "/api/v1/commands", b"[1, 2]", 400, "invalid_json"),
        ("POST", "/api/v1/commands", b"\xff\xfe", 400, "invalid_json"),
        ("POST", "/api/v1/commands", b'{"organization_id": 5, "command": {}}', 400, "invalid_field"),
        ("POST", "/api/v1/commands", b'{"organization_id": "%s", "command": "x"}' % ORG.encode(), 400,
         "invalid_field"),
        ("POST", "/api/v1/commands",
         b'{"command": {"type": "network_join", "network_id": "7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E02"}}', 400,
         "invalid_field"),
        ("POST", "/api/v1/events/ticket", b"{}", 400, "invalid_field"),
        ("POST", "/api/v1/events/ticket", b"", 400, "invalid_json"),
        ("GET", "/api/v1/me/networks", None, 400, "invalid_field"),
        ("GET", "/api/v1/me/networks?organization_id=abc", None, 400, "invalid_field"),
        ("POST", "/api/v1/auth/exchange", b'{"state": 1, "verifier": null}', 400, "invalid_state"),
        ("POST", "/api/v1/auth/session/refresh", b'{"refresh_token": 7}', 400, "invalid_field"),
        ("POST", "/api/v1/auth/session/refresh", '{"refresh_token": "\u00e9t\u00e9"}'.encode(), 401,
         "session_expired"),
        ("POST", "/api/v1/radio/transfers/chunk", b'{"organization_id": "%s", "transfer_id": "x"}'
         % ORG.encode(), 404, "transfer_not_found"),
        ("GET", "/api/v1/nowhere", None, 404, "not_found"),
        ("DELETE", "/api/v1/me", None, 405, "method_not_allowed"),
        ("POST", "/api/v1/telemetry", b"x" * (5 * 1024 * 1024), 413, "payload_too_large"),
    ]
    for method, path, data, status, code in cases:
        answer = await local.api(method, path, token, data=data, headers=json_header)
        assert (answer.status, answer.code) == (status, code), (method, path, data and data[:60])
    assert (await local.api("GET", "/api/v1/me", token)).status == 200


async def test_control_calls_refuse_wrong_shapes(local):
    cases = [
        ("/control/faults", {"status": 500}),
        ("/control/faults", {"path": "/api/v1/me", "mode": "explode"}),
        ("/control/faults", {"path": "/api/v1/me", "times": 0}),
        (f"/control/networks/{LOGISTICS}", {"rights": []}),
        (f"/control/networks/{LOGISTICS}", {"rights": {ALICE: True}}),
        (f"/control/organizations/{ORG}", {"members": {ALICE: "x"}}),
        ("/control/version", {"minimum_client_version": 5}),
        ("/control/sessions", {"user_id": "nobody"}),
    ]
    for path, order in cases:
        async with local.http.post(local.control_url + path, json=order) as response:
            assert response.status == 400, (path, order)
            assert (await response.json())["code"] == "invalid_field"
    async with local.http.post(local.control_url + "/control/networks/unknown", json={}) as response:
        assert (response.status, (await response.json())["code"]) == (404, "network_not_found")
