"""Media transfers between members: uploaded in pieces placed by offset, kept for the recipient,
read back in pieces and dropped once acknowledged."""
import base64
import binascii
import hashlib
import pathlib
import re
import time
import uuid

from . import body
from .context import authenticate, service_of
from .directory import organization_scope
from .errors import ApiError, bad_request, conflict, forbidden, json_response, not_found
from .views import require_access

CHUNK_SIZE = 98_304
SIZE_LIMIT = 512 * 1024 * 1024
LIFETIME = 7 * 24 * 3600
SHA256_HEX = re.compile(r"^[0-9a-f]{64}$")
# What a test can make the next answers of one endpoint do wrong, by kind.
MISBEHAVIOURS = {
    "chunk_size": "create",  # answers `value` as the piece size
    "chunk_dropped": "chunk",  # keeps nothing of the piece and answers the count unchanged
    "received_beyond_size": "chunk",  # keeps nothing and answers one byte more than the file
    "oversized_data": "read",  # one byte more than a piece may carry, next_offset to match
    "next_offset_skewed": "read",  # next_offset one past the data
    "beyond_size": "read",  # announces a size one byte short of next_offset
    "empty_without_eof": "read",  # no data, the same offset, and no end
    "data_line_breaks": "read",  # the Base64 text broken into lines of 76 characters
    "unpadded_data": "read",  # the Base64 text without its "=" padding
    "filename": "read",  # answers `value` as the file name; null leaves the key out
    "sha256": "read",  # answers `value` as the digest; null leaves the key out
}


def misbehave(service, order):
    """Scripts `times` answers (every one when absent) of the kind's endpoint; kinds add up."""
    kind = order.get("kind")
    if kind not in MISBEHAVIOURS:
        raise bad_request("invalid_field", field="kind")
    if kind in ("filename", "sha256") and not isinstance(order.get("value"), (str, type(None))):
        raise bad_request("invalid_field", field="value")
    times = body.integer(order, "times", required=False, minimum=1)
    service.misbehaviours.append({"kind": kind, "value": order.get("value"), "times": times})
    return service.misbehaviours[-1]


def misbehaviours(service, endpoint):
    """{kind: value} of every misbehaviour scripted for this answer of the endpoint."""
    chosen = {}
    for scripted in list(service.misbehaviours):
        if MISBEHAVIOURS[scripted["kind"]] != endpoint:
            continue
        chosen.setdefault(scripted["kind"], scripted["value"])
        if scripted["times"] is not None:
            scripted["times"] -= 1
            if scripted["times"] == 0:
                service.misbehaviours.remove(scripted)
    return chosen


def folder(service):
    path = pathlib.Path(service.store.data_dir) / "transfers"
    path.mkdir(parents=True, exist_ok=True)
    return path


def file_of(service, transfer):
    return folder(service) / f"{transfer['id']}.bin"


def listing(store, transfer):
    sender = store.user(transfer["sender_user_id"]) or {}
    organization = store.organization(transfer["organization_id"]) or {}
    member = store.member(organization, transfer["sender_user_id"]) or {}
    return {
        "id": transfer["id"],
        "sender_user_id": transfer["sender_user_id"],
        "sender_name": member.get("display_name") or sender.get("name"),
        "filename": transfer["filename"],
        "size_bytes": transfer["size_bytes"],
        "sha256": transfer["sha256"],
        "received_bytes": transfer["received_bytes"],
        "state": transfer["state"],
        "expires_at": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(transfer["expires_at"])),
    }


async def transfer_request(request, role):
    """The service, the body and the transfer it names, which the caller must be the role of."""
    service = service_of(request)
    session = authenticate(request)
    request_body = await body.json_object(request)
    return service, request_body, find(service, request_body, session["user_id"], role)


def find(service, request_body, user_id, role):
    organization_id = body.uuid_text(request_body, "organization_id")
    require_access(service.store, organization_id, user_id)
    transfer_id = body.text(request_body, "transfer_id")
    transfer = service.store.state["transfers"].get(transfer_id)
    if transfer is None or transfer["organization_id"] != organization_id or transfer.get("acknowledged"):
        raise not_found("transfer_not_found")
    if transfer[role] != user_id:
        raise forbidden("permission_denied")
    return transfer


def upload_answer(transfer):
    return {
        "id": transfer["id"],
        "chunk_size": CHUNK_SIZE,
        "received_bytes": transfer["received_bytes"],
        "state": transfer["state"],
    }


async def create(request):
    service = service_of(request)
    session = authenticate(request)
    request_body = await body.json_object(request)
    organization_id = body.uuid_text(request_body, "organization_id")
    organization, _ = require_access(service.store, organization_id, session["user_id"])
    recipient = body.uuid_text(request_body, "recipient_user_id")
    if service.store.member(organization, recipient) is None:
        raise not_found("recipient_not_found")
    filename = body.text(request_body, "filename", max_length=255)
    size = body.integer(request_body, "size_bytes", minimum=0)
    if size > SIZE_LIMIT:
        raise ApiError(413, "transfer_too_large")
    digest = body.text(request_body, "sha256")
    if not SHA256_HEX.match(digest):
        raise bad_request("invalid_field", field="sha256")
    for transfer in service.store.state["transfers"].values():
        if (transfer["sender_user_id"], transfer["recipient_user_id"], transfer["sha256"]) == (
            session["user_id"], recipient, digest
        ) and not transfer.get("acknowledged") and transfer["state"] != "CORRUPT":
            return created_answer(service, transfer)
    transfer = {
        "id": str(uuid.uuid4()),
        "organization_id": organization_id,
        "sender_user_id": session["user_id"],
        "recipient_user_id": recipient,
        "filename": filename,
        "size_bytes": size,
        "sha256": digest,
        "received_bytes": 0,
        "state": "UPLOADING",
        "expires_at": int(time.time()) + LIFETIME,
    }
    service.store.state["transfers"][transfer["id"]] = transfer
    file_of(service, transfer).write_bytes(b"")
    if size == 0:
        finish_upload(service, transfer)
    service.store.changed(organization_id, "radio_transfer_created")
    return created_answer(service, transfer)


def created_answer(service, transfer):
    answer = upload_answer(transfer)
    scripted = misbehaviours(service, "create")
    if "chunk_size" in scripted:
        answer["chunk_size"] = scripted["chunk_size"]
    return json_response(answer)


def finish_upload(service, transfer):
    actual = hashlib.sha256(file_of(service, transfer).read_bytes()).hexdigest()
    transfer["state"] = "AVAILABLE" if actual == transfer["sha256"] else "CORRUPT"


def decoded(request_body):
    data = request_body.get("data")
    if not isinstance(data, str):
        raise bad_request("invalid_field", field="data")
    try:
        return base64.b64decode(data, validate=True)
    except (binascii.Error, ValueError):
        raise bad_request("invalid_field", field="data")


async def chunk(request):
    service, request_body, transfer = await transfer_request(request, "sender_user_id")
    offset = body.integer(request_body, "offset", minimum=0)
    data = decoded(request_body)
    if transfer["state"] != "UPLOADING":
        raise conflict("transfer_not_uploading", received_bytes=transfer["received_bytes"])
    if offset != transfer["received_bytes"]:
        raise conflict("transfer_offset_mismatch", received_bytes=transfer["received_bytes"])
    if len(data) > CHUNK_SIZE or offset + len(data) > transfer["size_bytes"]:
        raise bad_request("transfer_chunk_too_large")
    scripted = misbehaviours(service, "chunk")
    if scripted:
        count = transfer["size_bytes"] + 1 if "received_beyond_size" in scripted else transfer["received_bytes"]
        return json_response({"received_bytes": count, "state": transfer["state"]})
    with file_of(service, transfer).open("ab") as handle:
        handle.write(data)
    transfer["received_bytes"] += len(data)
    if transfer["received_bytes"] == transfer["size_bytes"]:
        finish_upload(service, transfer)
    service.store.changed(transfer["organization_id"], "radio_transfer_progress")
    return json_response({"received_bytes": transfer["received_bytes"], "state": transfer["state"]})


async def incoming(request):
    service, user_id, organization = organization_scope(request)
    return json_response(
        [
            listing(service.store, transfer)
            for transfer in service.store.state["transfers"].values()
            if transfer["organization_id"] == organization["id"]
            and transfer["recipient_user_id"] == user_id
            and not transfer.get("acknowledged")
        ]
    )


async def read(request):
    service, request_body, transfer = await transfer_request(request, "recipient_user_id")
    offset = body.integer(request_body, "offset", minimum=0)
    limit = min(body.integer(request_body, "limit", minimum=1), CHUNK_SIZE)
    if transfer["state"] != "AVAILABLE":
        raise conflict("transfer_not_ready")
    scripted = misbehaviours(service, "read")
    if "oversized_data" in scripted:
        limit = CHUNK_SIZE + 1
    with file_of(service, transfer).open("rb") as handle:
        handle.seek(offset)
        data = handle.read(limit)
    if "empty_without_eof" in scripted:
        data = b""
    next_offset = offset + len(data)
    answer = {
        "sha256": transfer["sha256"],
        "filename": transfer["filename"],
        "data": base64.b64encode(data).decode("ascii"),
        "next_offset": next_offset,
        "size_bytes": transfer["size_bytes"],
        "eof": next_offset >= transfer["size_bytes"] and "empty_without_eof" not in scripted,
    }
    misbehaving_read(answer, data, scripted)
    return json_response(answer)


def misbehaving_read(answer, data, scripted):
    if "next_offset_skewed" in scripted:
        answer["next_offset"] += 1
    if "beyond_size" in scripted:
        answer["size_bytes"] = answer["next_offset"] - 1
    if "data_line_breaks" in scripted:
        answer["data"] = base64.encodebytes(data).decode("ascii")
    if "unpadded_data" in scripted:
        answer["data"] = answer["data"].rstrip("=")
    for key in ("filename", "sha256"):
        if key in scripted:
            answer[key] = scripted[key]
            if scripted[key] is None:
                del answer[key]


async def acknowledge(request):
    service, request_body, transfer = await transfer_request(request, "recipient_user_id")
    transfer["acknowledged"] = True
    file_of(service, transfer).unlink(missing_ok=True)
    service.store.changed(transfer["organization_id"], "radio_transfer_acknowledged")
    return json_response({"acknowledged": True})


def add_routes(app):
    app.router.add_post("/api/v1/radio/transfers/create", create)
    app.router.add_post("/api/v1/radio/transfers/chunk", chunk)
    app.router.add_get("/api/v1/me/radio/transfers", incoming)
    app.router.add_post("/api/v1/radio/transfers/read", read)
    app.router.add_post("/api/v1/radio/transfers/ack", acknowledge)
