"""The control API, plain HTTP on its own loopback port, for tests: scripted answers, recorded
requests, WebSocket pushes, sessions, the minimum version, rights, updates and reset."""
import base64
import binascii
import json

from aiohttp import web

from . import auth, body, transfers
from .commands import admit, dismiss
from .context import SERVICE, now
from .errors import bad_request, json_response, not_found
from .middleware import errors
from .updates import PACKAGE_FILE

MAX_PUSHED_FRAMES = 1000
FAULT_MODES = ("respond", "hang_before_headers", "hang_mid_body", "close")
NETWORK_FIELDS = ("name", "scope", "policy", "audio_policy", "priority", "duck_db", "binding_key", "state",
                  "self_join", "self_leave", "locked", "broadcast", "radio", "ptt_required", "availability")
STATION_FIELDS = ("name", "max_volume", "automation_enabled", "automation_suspended", "playback_state",
                  "source_kind", "source_user_id", "current_title", "current_media_hash",
                  "current_duration_ms", "position_ms", "started_at", "revision")


def service_of(request):
    return request.app[SERVICE]


def mapping(order, key):
    value = order.get(key, {})
    if not isinstance(value, dict):
        raise bad_request("invalid_field", field=key)
    return value


async def health(request):
    return json_response({"ok": True})


async def reset(request):
    service = service_of(request)
    service.store.reset()
    service.faults.clear()
    service.recorded.clear()
    service.replays.clear()
    service.misbehaviours.clear()
    service.settings.livekit_url = service.own_livekit_url
    service.pending.clear()
    service.events.tickets.clear()
    await service.events.close()
    return json_response({"ok": True})


async def add_fault(request):
    service = service_of(request)
    fault = await body.json_object(request)
    if not isinstance(fault.get("path", fault.get("path_prefix")), str):
        raise bad_request("invalid_field", field="path")
    if fault.get("mode", "respond") not in FAULT_MODES:
        raise bad_request("invalid_field", field="mode")
    if "status" in fault:
        body.integer(fault, "status", minimum=100)
    for key in ("delay_ms", "hang_ms"):
        body.integer(fault, key, required=False, minimum=0)
    body.integer(fault, "times", required=False, minimum=1)
    service.fault_sequence += 1
    fault["id"] = service.fault_sequence
    service.faults.append(fault)
    return json_response({"id": fault["id"]})


async def list_faults(request):
    return json_response(service_of(request).faults)


async def clear_faults(request):
    service_of(request).faults.clear()
    return json_response({"ok": True})


async def requests(request):
    service = service_of(request)
    path = request.query.get("path")
    since = int(request.query.get("since", "0")) if request.query.get("since", "0").isdigit() else 0
    return json_response(
        [r for r in service.recorded if r["seq"] > since and (path is None or r["path"] == path)]
    )


async def clear_requests(request):
    service_of(request).recorded.clear()
    return json_response({"ok": True})


async def push_event(request):
    service = service_of(request)
    order = await body.json_object(request)
    organization_id = body.uuid_text(order, "organization_id", required=False)
    user_id = body.uuid_text(order, "user_id", required=False)
    if "text" in order:
        text = body.text(order, "text", max_length=1 << 20)
    elif "frame" in order:
        text = json.dumps(order["frame"])
    else:
        raise bad_request("invalid_field", field="frame")
    # A burst of the same frame, in order, as a busy service sends it.
    times = body.integer(order, "times", required=False, minimum=1) or 1
    if times > MAX_PUSHED_FRAMES:
        raise bad_request("invalid_field", field="times")
    return json_response({"sent": service.events.push_text(text, organization_id, user_id, times)})


async def close_events(request):
    service = service_of(request)
    order = await body.json_object(request, required=False)
    closed = await service.events.close(
        body.uuid_text(order, "organization_id", required=False),
        body.uuid_text(order, "user_id", required=False),
        code=body.integer(order, "code", required=False, minimum=1000) or 1000,
    )
    return json_response({"closed": closed})


async def list_events(request):
    return json_response(
        [{"organization_id": l.organization_id, "user_id": l.user_id} for l in service_of(request).events.listeners]
    )


def sessions_matching(service, order):
    user_id = order.get("user_id")
    token = order.get("access_token")
    return [
        s for s in service.store.state["sessions"].values()
        if (user_id is None or s["user_id"] == user_id) and (token is None or s["access_token"] == token)
    ]


async def open_session(request):
    service = service_of(request)
    order = await body.json_object(request)
    user_id = body.uuid_text(order, "user_id")
    if service.store.user(user_id) is None:
        raise not_found("user_not_found")
    session = auth.open_session(service, user_id)
    if "expires_in" in order:
        session["expires_at"] = now() + body.integer(order, "expires_in")
    return json_response(auth.session_answer(session))


async def list_sessions(request):
    return json_response(list(service_of(request).store.state["sessions"].values()))


async def expire_sessions(request):
    """Expired access tokens answer 401 until refreshed; revoked sessions refuse the refresh too."""
    service = service_of(request)
    order = await body.json_object(request, required=False)
    matching = sessions_matching(service, order)
    for session in matching:
        if order.get("revoke"):
            service.store.state["sessions"].pop(session["id"], None)
        else:
            session["expires_at"] = now() - 1
    service.store.save()
    return json_response({"sessions": len(matching)})


async def pending_sign_ins(request):
    return json_response(
        [{"state": p.state, "approved": p.user_id is not None, "denied": p.denied}
         for p in service_of(request).pending.values()]
    )


def latest_pending_state(service, order):
    state = order.get("state")
    if state is None and service.pending:
        state = next(reversed(service.pending))
    return state


async def approve_sign_in(request):
    service = service_of(request)
    order = await body.json_object(request, required=False)
    pending = auth.approve(service, latest_pending_state(service, order),
                           body.uuid_text(order, "user_id", required=False))
    return json_response({"state": pending.state, "user_id": pending.user_id})


async def deny_sign_in(request):
    service = service_of(request)
    order = await body.json_object(request, required=False)
    pending = service.pending.get(latest_pending_state(service, order))
    if pending is None:
        raise not_found("invalid_state")
    pending.denied = True
    return json_response({"state": pending.state})


async def set_version(request):
    service = service_of(request)
    order = await body.json_object(request)
    value = order.get("minimum_client_version")
    if not isinstance(value, str):
        raise bad_request("invalid_field", field="minimum_client_version")
    service.store.state["minimum_client_version"] = value
    service.store.save()
    return json_response({"minimum_client_version": value})


async def set_livekit(request):
    """Room credentials name this livekit-server from now on, for instance one the test stops and
    starts; a null url names the service's own again."""
    service = service_of(request)
    order = await body.json_object(request)
    url = order.get("url")
    if url is not None and not isinstance(url, str):
        raise bad_request("invalid_field", field="url")
    service.settings.livekit_url = url or service.own_livekit_url
    return json_response({"url": service.settings.livekit_url})


async def stored_change(request, kind, key_name="id"):
    """The service, the stored item the path names and the change asked for."""
    service = service_of(request)
    item = service.store.state[kind].get(request.match_info[key_name])
    if item is None:
        raise not_found(f"{kind[:-1]}_not_found")
    return service, item, await body.json_object(request)


async def change_network(request):
    """Fields as the member sees them, "rights" {user: {rx, tx} or null}, "joined" {user: bool}."""
    service, network, order = await stored_change(request, "networks")
    network.update({k: v for k, v in order.items() if k in NETWORK_FIELDS})
    for user_id, entry in mapping(order, "rights").items():
        if entry is None:
            network.setdefault("rights", {}).pop(user_id, None)
        elif not isinstance(entry, dict):
            raise bad_request("invalid_field", field="rights")
        else:
            network.setdefault("rights", {})[user_id] = {"rx": bool(entry.get("rx")), "tx": bool(entry.get("tx"))}
    joined_by = network.setdefault("joined_by", [])
    for user_id, joined in mapping(order, "joined").items():
        if joined and user_id not in joined_by:
            joined_by.append(user_id)
        elif not joined and user_id in joined_by:
            joined_by.remove(user_id)
    service.store.changed(network["organization_id"], "network_update")
    return json_response(network)


async def change_organization(request):
    """"service_available", "client_access", "name", and "members" {user: fields or null}."""
    service, organization, order = await stored_change(request, "organizations")
    organization.update({k: v for k, v in order.items() if k in ("service_available", "client_access", "name")})
    members = organization.setdefault("members", {})
    for user_id, fields in mapping(order, "members").items():
        if fields is None:
            members.pop(user_id, None)
        elif not isinstance(fields, dict):
            raise bad_request("invalid_field", field="members")
        else:
            members.setdefault(user_id, {}).update(fields)
    service.store.changed(organization["id"], "membership_update")
    return json_response(organization)


async def change_operation(request):
    """"state", "access_policy", and "participants" {user: state or null}."""
    service, operation, order = await stored_change(request, "operations")
    operation.update({k: v for k, v in order.items() if k in ("state", "access_policy", "name")})
    for user_id, state in mapping(order, "participants").items():
        if state == "APPROVED":
            admit(service.store, operation, user_id)
        elif state is None:
            dismiss(service.store, operation, user_id)
        else:
            operation.setdefault("participants", {})[user_id] = state
    service.store.changed(operation["organization_id"], "operation_update")
    return json_response(operation)


async def change_station(request):
    service, station, order = await stored_change(request, "stations", "organization_id")
    station.update({k: v for k, v in order.items() if k in STATION_FIELDS})
    service.store.changed(station["organization_id"], "radio_state")
    return json_response(station)


async def set_update(request):
    """{"status": 204} offers nothing; {"status": 200, "answer": {...}, "package_base64": ...,
    "chunked": true?}; a chunked package is sent without Content-Length; {"release": folder} offers
    the release in that folder (release.py) as the service's own."""
    service = service_of(request)
    order = await body.json_object(request)
    if "release" in order:
        service.store.state["update"] = {"release": body.text(order, "release", max_length=4096)}
        service.store.save()
        return json_response(service.store.state["update"])
    status = body.integer(order, "status", minimum=100)
    update = {"status": status, "answer": order.get("answer", {}), "chunked": order.get("chunked") is True}
    if "package_base64" in order:
        try:
            package = base64.b64decode(body.text(order, "package_base64", max_length=1 << 30), validate=True)
        except (binascii.Error, ValueError):
            raise bad_request("invalid_field", field="package_base64")
        (service.store.data_dir / PACKAGE_FILE).write_bytes(package)
        if isinstance(update["answer"], dict):
            update["answer"].setdefault("url", f"{service.settings.public_url}/updates/package")
    service.store.state["update"] = update
    service.store.save()
    return json_response(update)


async def misbehave(request):
    """{"kind": one of the transfers' MISBEHAVIOURS, "value"?, "times"?}."""
    service = service_of(request)
    return json_response(transfers.misbehave(service, await body.json_object(request)))


async def clear_misbehaviours(request):
    service_of(request).misbehaviours.clear()
    return json_response({"ok": True})


async def state(request):
    return json_response(service_of(request).store.snapshot())


def build(service):
    app = web.Application(middlewares=[errors], client_max_size=256 * 1024 * 1024)
    app[SERVICE] = service
    routes = [
        ("GET", "/control/health", health),
        ("POST", "/control/reset", reset),
        ("GET", "/control/state", state),
        ("GET", "/control/faults", list_faults),
        ("POST", "/control/faults", add_fault),
        ("DELETE", "/control/faults", clear_faults),
        ("GET", "/control/requests", requests),
        ("DELETE", "/control/requests", clear_requests),
        ("GET", "/control/events", list_events),
        ("POST", "/control/events/push", push_event),
        ("POST", "/control/events/close", close_events),
        ("GET", "/control/sessions", list_sessions),
        ("POST", "/control/sessions", open_session),
        ("POST", "/control/sessions/expire", expire_sessions),
        ("GET", "/control/auth/pending", pending_sign_ins),
        ("POST", "/control/auth/approve", approve_sign_in),
        ("POST", "/control/auth/deny", deny_sign_in),
        ("POST", "/control/version", set_version),
        ("POST", "/control/livekit", set_livekit),
        ("POST", "/control/networks/{id}", change_network),
        ("POST", "/control/organizations/{id}", change_organization),
        ("POST", "/control/operations/{id}", change_operation),
        ("POST", "/control/stations/{organization_id}", change_station),
        ("POST", "/control/update", set_update),
        ("POST", "/control/transfers/misbehave", misbehave),
        ("DELETE", "/control/transfers/misbehave", clear_misbehaviours),
    ]
    for method, path, handler in routes:
        app.router.add_route(method, path, handler)
    return app
