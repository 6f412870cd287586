import base64
import hashlib

from seed_ids import ALICE, BRUNO, CHLOE, ORG

CHUNK = 98_304


async def create(local, token, payload, recipient=BRUNO, digest=None):
    return await local.api("POST", "/api/v1/radio/transfers/create", token, {
        "organization_id": ORG, "recipient_user_id": recipient, "filename": "song.mp3",
        "size_bytes": len(payload), "sha256": digest or hashlib.sha256(payload).hexdigest()})


async def send(local, token, transfer_id, offset, piece):
    return await local.api("POST", "/api/v1/radio/transfers/chunk", token, {
        "organization_id": ORG, "transfer_id": transfer_id, "offset": offset,
        "data": base64.b64encode(piece).decode()})


async def test_upload_in_pieces_then_download_and_acknowledge(local):
    alice, bruno = await local.sign_in(ALICE), await local.sign_in(BRUNO)
    payload = bytes(range(256)) * 1000
    created = (await create(local, alice, payload)).json
    assert (created["chunk_size"], created["received_bytes"], created["state"]) == (CHUNK, 0, "UPLOADING")

    received = 0
    while received < len(payload):
        answer = await send(local, alice, created["id"], received, payload[received:received + CHUNK])
        assert answer.status == 200, answer.text
        received = answer.json["received_bytes"]
    assert answer.json["state"] == "AVAILABLE"
    resumed = (await create(local, alice, payload)).json
    assert (resumed["id"], resumed["state"]) == (created["id"], "AVAILABLE")

    listed = await local.api("GET", f"/api/v1/me/radio/transfers?organization_id={ORG}", bruno)
    [entry] = listed.json
    assert (entry["id"], entry["sender_user_id"], entry["sender_name"]) == (created["id"], ALICE, "Alice")
    assert (entry["size_bytes"], entry["received_bytes"], entry["state"]) == (len(payload), len(payload), "AVAILABLE")

    downloaded, offset, eof = b"", 0, False
    while not eof:
        piece = (await local.api("POST", "/api/v1/radio/transfers/read", bruno, {
            "organization_id": ORG, "transfer_id": created["id"], "offset": offset, "limit": 10 ** 6})).json
        assert len(base64.b64decode(piece["data"])) <= CHUNK
        downloaded += base64.b64decode(piece["data"])
        offset, eof = piece["next_offset"], piece["eof"]
    assert downloaded == payload and piece["sha256"] == hashlib.sha256(payload).hexdigest()

    ack = {"organization_id": ORG, "transfer_id": created["id"]}
    assert (await local.api("POST", "/api/v1/radio/transfers/ack", alice, ack)).code == "permission_denied"
    assert (await local.api("POST", "/api/v1/radio/transfers/ack", bruno, ack)).status == 200
    assert (await local.api("GET", f"/api/v1/me/radio/transfers?organization_id={ORG}", bruno)).json == []


async def test_upload_refusals(local):
    alice = await local.sign_in(ALICE)
    payload = b"x" * 1000
    transfer_id = (await create(local, alice, payload)).json["id"]
    cases = [
        (await send(local, alice, transfer_id, 10, payload[:10]), 409, "transfer_offset_mismatch"),
        (await send(local, alice, transfer_id, 0, payload + b"extra"), 400, "transfer_chunk_too_large"),
        (await create(local, alice, payload, recipient=CHLOE), 404, "recipient_not_found"),
        (await create(local, alice, payload, digest="AB" * 32), 400, "invalid_field"),
    ]
    for answer, status, code in cases:
        assert (answer.status, answer.code) == (status, code)

    corrupt = (await create(local, alice, b"abc", digest="00" * 32)).json
    assert (await send(local, alice, corrupt["id"], 0, b"abc")).json["state"] == "CORRUPT"
    bruno = await local.sign_in(BRUNO)
    read = await local.api("POST", "/api/v1/radio/transfers/read", bruno, {
        "organization_id": ORG, "transfer_id": corrupt["id"], "offset": 0, "limit": CHUNK})
    assert (read.status, read.code) == (409, "transfer_not_ready")


async def available_transfer(local, alice, payload):
    transfer_id = (await create(local, alice, payload)).json["id"]
    for offset in range(0, len(payload), CHUNK):
        assert (await send(local, alice, transfer_id, offset, payload[offset:offset + CHUNK])).status == 200
    return transfer_id


async def read_once(local, token, transfer_id, offset=0):
    return (await local.api("POST", "/api/v1/radio/transfers/read", token, {
        "organization_id": ORG, "transfer_id": transfer_id, "offset": offset, "limit": CHUNK})).json


async def test_scripted_read_misbehaviours_change_one_answer_each(local):
    alice, bruno = await local.sign_in(ALICE), await local.sign_in(BRUNO)
    payload = bytes(range(256)) * 400 + b"odd"
    transfer_id = await available_transfer(local, alice, payload)
    honest = await read_once(local, bruno, transfer_id)
    cases = [
        ("oversized_data", None, lambda a: len(base64.b64decode(a["data"])) == CHUNK + 1 == a["next_offset"]),
        ("next_offset_skewed", None, lambda a: a["next_offset"] == CHUNK + 1),
        ("beyond_size", None, lambda a: a["size_bytes"] == a["next_offset"] - 1),
        ("empty_without_eof", None, lambda a: (a["data"], a["next_offset"], a["eof"]) == ("", 0, False)),
        ("data_line_breaks", None, lambda a: "\n" in a["data"] and base64.b64decode(a["data"]) == payload[:CHUNK]),
        ("filename", "../../x.mp3", lambda a: a["filename"] == "../../x.mp3"),
        ("filename", None, lambda a: "filename" not in a),
        ("sha256", "", lambda a: a["sha256"] == ""),
    ]
    for kind, value, holds in cases:
        await local.control("POST", "/control/transfers/misbehave", {"kind": kind, "value": value, "times": 1})
        assert holds(await read_once(local, bruno, transfer_id)), kind
        assert await read_once(local, bruno, transfer_id) == honest, f"{kind} lasts one answer"

    for kind, value in (("filename", None), ("sha256", "")):
        await local.control("POST", "/control/transfers/misbehave", {"kind": kind, "value": value, "times": 1})
    both = await read_once(local, bruno, transfer_id)
    assert ("filename" in both, both["sha256"]) == (False, ""), "kinds add up"

    tail_offset = len(payload) - 2
    await local.control("POST", "/control/transfers/misbehave", {"kind": "unpadded_data", "times": 1})
    unpadded = await read_once(local, bruno, transfer_id, tail_offset)
    assert (unpadded["data"], unpadded["eof"]) == ("ZGQ", True)
    assert (await read_once(local, bruno, transfer_id, tail_offset))["data"] == "ZGQ="

    for order in ({"kind": "lying"}, {"kind": "filename", "value": 3}):
        async with local.http.post(local.control_url + "/control/transfers/misbehave", json=order) as refused:
            assert (refused.status, (await refused.json())["code"]) == (400, "invalid_field")


async def test_scripted_upload_misbehaviours_keep_the_transfer_as_it_was(local):
    alice = await local.sign_in(ALICE)
    payload = b"y" * 1000
    await local.control("POST", "/control/transfers/misbehave", {"kind": "chunk_size", "value": 1.5, "times": 1})
    created = (await create(local, alice, payload)).json
    assert created["chunk_size"] == 1.5
    assert (await create(local, alice, payload)).json["chunk_size"] == CHUNK

    await local.control("POST", "/control/transfers/misbehave", {"kind": "chunk_dropped"})
    for _ in range(2):
        assert (await send(local, alice, created["id"], 0, payload[:100])).json["received_bytes"] == 0
    await local.control("DELETE", "/control/transfers/misbehave")
    await local.control("POST", "/control/transfers/misbehave", {"kind": "received_beyond_size", "times": 1})
    assert (await send(local, alice, created["id"], 0, payload[:100])).json["received_bytes"] == 1001
    assert (await send(local, alice, created["id"], 0, payload[:100])).json["received_bytes"] == 100
