"""The version gate and the room credentials, minted for the local LiveKit server."""
import time
import warnings

import jwt
from jwt.warnings import InsecureKeyLengthWarning

from . import body
from .context import authenticate, service_of
from .directory import open_space
from .errors import ApiError, forbidden, json_response, not_found
from .views import require_access, rights

TOKEN_LIFETIME = 6 * 3600

# The local LiveKit server in dev mode signs with a short secret of its own choosing.
warnings.simplefilter("ignore", InsecureKeyLengthWarning)


def mint_room_token(settings, identity, name, room, publish, subscribe):
    if not (settings.livekit_url and settings.livekit_key and settings.livekit_secret):
        raise ApiError(503, "voice_unavailable")
    issued = int(time.time())
    claims = {
        "iss": settings.livekit_key,
        "sub": identity,
        "name": name or identity,
        "nbf": issued - 10,
        "exp": issued + TOKEN_LIFETIME,
        "video": {
            "room": room,
            "roomJoin": True,
            "canPublish": publish,
            "canSubscribe": subscribe,
            "canPublishData": publish,
        },
    }
    return jwt.encode(claims, settings.livekit_secret, algorithm="HS256")


def credential(service, user_id, room, publish, subscribe):
    user = service.store.user(user_id) or {}
    token = mint_room_token(service.settings, user_id, user.get("name"), room, publish, subscribe)
    return {"url": service.settings.livekit_url, "token": token, "expires_at": int(time.time()) + TOKEN_LIFETIME}


async def version(request):
    service = service_of(request)
    authenticate(request)
    return json_response({"minimum_client_version": service.store.state["minimum_client_version"]})


async def network_credential(request):
    service = service_of(request)
    session = authenticate(request)
    await body.json_object(request, required=False)
    network_id = body.parse_uuid(request.match_info["network_id"], "network_id")
    network = service.store.network(network_id)
    if network is None:
        raise not_found("network_not_found")
    require_access(service.store, network["organization_id"], session["user_id"])
    _, rx, tx = rights(network, session["user_id"])
    if session["user_id"] not in network.get("joined_by", []) or not (rx or tx):
        raise forbidden("permission_denied")
    return json_response(credential(service, session["user_id"], network_id, tx, rx))


async def open_space_credential(request):
    service = service_of(request)
    session = authenticate(request)
    space = open_space(service, request.match_info["code"])
    request_body = await body.json_object(request)
    network_id = body.uuid_text(request_body, "network_id")
    network = next((n for n in space.get("networks", []) if n.get("id") == network_id), None)
    if network is None:
        raise not_found("network_not_found")
    if session["user_id"] not in space.get("guests", []):
        raise forbidden("permission_denied")
    rx, tx = network.get("rx") is True, network.get("tx") is True
    return json_response(credential(service, session["user_id"], network_id, tx, rx))


async def telemetry(request):
    service = service_of(request)
    session = authenticate(request)
    report = await body.json_object(request)
    reports = service.store.state["telemetry"]
    reports.append({"user_id": session["user_id"], "at": int(time.time()), "report": report})
    del reports[:-100]
    service.store.save()
    return json_response({"accepted": True})


def add_routes(app):
    app.router.add_get("/api/v1/version", version)
    app.router.add_post("/api/v1/networks/{network_id}/session-credential", network_credential)
    app.router.add_post("/api/v1/open-nubrel/{code}/credential", open_space_credential)
    app.router.add_post("/api/v1/telemetry", telemetry)
