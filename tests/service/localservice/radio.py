"""The organisation's shared radio: its station state, control actions, operators and the
broadcaster's credential for one revision."""
import time

from . import body
from .context import authenticate, service_of
from .directory import organization_scope
from .errors import bad_request, conflict, forbidden, json_response, not_found
from .views import require_access, user_view
from .voice import credential

OPERATOR_CAPABILITIES = ("radio.manage", "admin.system")
ACTIONS = ("PLAY", "PAUSE", "RESUME", "SEEK", "STOP", "TAKEOVER", "RETURN_AUTO")


def station_of(store, organization_id):
    station = store.state["stations"].get(organization_id)
    if station is None:
        raise not_found("radio_not_found")
    return station


def position_now(station):
    position = station.get("position_ms", 0)
    if station.get("playback_state") == "PLAYING" and station.get("started_at") is not None:
        position += int((time.time() - station["started_at"]) * 1000)
    duration = station.get("current_duration_ms")
    return min(position, duration) if isinstance(duration, int) and duration > 0 else position


def display_name(store, organization_id, user_id):
    member = store.member(store.organization(organization_id) or {}, user_id) or {}
    return member.get("display_name") or (store.user(user_id) or {}).get("name")


def station_view(store, station, user_id):
    source = station.get("source_user_id")
    return {
        "id": station.get("id"),
        "organization_id": station.get("organization_id"),
        "name": station.get("name"),
        "network_id": station.get("network_id"),
        "network_name": station.get("network_name"),
        "max_volume": station.get("max_volume", 1.0),
        "automation_enabled": bool(station.get("automation_enabled", False)),
        "automation_suspended": bool(station.get("automation_suspended", False)),
        "playback_state": station.get("playback_state", "STOPPED"),
        "source_kind": station.get("source_kind", "AUTOMATION"),
        "source_name": display_name(store, station["organization_id"], source) if source else None,
        "source_is_me": source is not None and source == user_id,
        "current_title": station.get("current_title"),
        "current_media_hash": station.get("current_media_hash"),
        "current_duration_ms": station.get("current_duration_ms"),
        "current_position_ms": position_now(station),
        "revision": station.get("revision", 0),
    }


def is_operator(member):
    return any(capability in member.get("capabilities", []) for capability in OPERATOR_CAPABILITIES)


def require_operator(store, organization_id, user_id):
    _, member = require_access(store, organization_id, user_id)
    if not is_operator(member):
        raise forbidden("permission_denied")


def _set_playing(station, position_ms):
    station.update(playback_state="PLAYING", position_ms=max(position_ms or 0, 0), started_at=time.time())


def _set_still(station, state, position_ms):
    station.update(playback_state=state, position_ms=max(position_ms or 0, 0), started_at=None)


def _clear_media(station):
    station.update(current_title=None, current_media_hash=None, current_duration_ms=None)


def apply_action(station, user_id, action, command):
    position = body.integer(command, "position_ms", required=False)
    if action == "PLAY":
        station.update(
            current_media_hash=body.text(command, "media_hash"),
            current_title=command.get("title") if isinstance(command.get("title"), str) else None,
            current_duration_ms=body.integer(command, "duration_ms", required=False, minimum=0),
            source_kind="REGISSEUR",
            source_user_id=user_id,
            automation_suspended=True,
        )
        _set_playing(station, position)
    elif action == "PAUSE":
        if station.get("playback_state") != "PLAYING":
            raise conflict("radio_not_playing")
        _set_still(station, "PAUSED", position if position is not None else position_now(station))
    elif action == "RESUME":
        if station.get("playback_state") != "PAUSED":
            raise conflict("radio_not_paused")
        _set_playing(station, position if position is not None else station.get("position_ms", 0))
        station["source_user_id"] = user_id
    elif action == "SEEK":
        if position is None:
            raise bad_request("invalid_field", field="position_ms")
        if station.get("playback_state") == "PLAYING":
            _set_playing(station, position)
        else:
            station["position_ms"] = max(position, 0)
    elif action == "STOP":
        _set_still(station, "STOPPED", 0)
        _clear_media(station)
        station["source_user_id"] = None
    elif action == "TAKEOVER":
        _set_still(station, "STOPPED", 0)
        _clear_media(station)
        station.update(source_kind="REGISSEUR", source_user_id=user_id, automation_suspended=True)
    elif action == "RETURN_AUTO":
        _set_still(station, "STOPPED", 0)
        _clear_media(station)
        station.update(source_kind="AUTOMATION", source_user_id=None, automation_suspended=False)


def control(store, user_id, organization_id, command):
    station = station_of(store, organization_id)
    require_operator(store, organization_id, user_id)
    action = command.get("action")
    if action not in ACTIONS:
        raise bad_request("invalid_field", field="action")
    revision = body.integer(command, "revision", required=False)
    if revision is not None and revision != station.get("revision", 0):
        raise conflict("radio_revision_conflict", revision=station.get("revision", 0))
    apply_action(station, user_id, action, command)
    station["revision"] = station.get("revision", 0) + 1
    store.changed(organization_id, "radio_state")
    return {"revision": station["revision"]}


async def station(request):
    service, user_id, organization = organization_scope(request)
    return json_response(station_view(service.store, station_of(service.store, organization["id"]), user_id))


async def regisseurs(request):
    service, user_id, organization = organization_scope(request)
    answer = []
    for member_id, member in organization.get("members", {}).items():
        if is_operator(member):
            user = user_view(service.store.user(member_id) or {"id": member_id})
            answer.append(
                {
                    "id": member_id,
                    "name": member.get("display_name") or user.get("name"),
                    "avatar": user.get("avatar"),
                    "is_me": member_id == user_id,
                }
            )
    return json_response(answer)


async def session_credential(request):
    service = service_of(request)
    session = authenticate(request)
    request_body = await body.json_object(request)
    organization_id = body.uuid_text(request_body, "organization_id")
    revision = body.integer(request_body, "revision")
    current = station_of(service.store, organization_id)
    require_operator(service.store, organization_id, session["user_id"])
    if current.get("source_user_id") != session["user_id"]:
        raise forbidden("radio_not_source")
    if revision != current.get("revision", 0):
        raise conflict("radio_revision_conflict", revision=current.get("revision", 0))
    answer = credential(
        service, f"radio-{session['user_id']}", current.get("network_id"), publish=True, subscribe=False
    )
    answer["max_volume"] = current.get("max_volume", 1.0)
    return json_response(answer)


def add_routes(app):
    app.router.add_get("/api/v1/me/radio", station)
    app.router.add_get("/api/v1/me/radio/regisseurs", regisseurs)
    app.router.add_post("/api/v1/radio/session-credential", session_credential)
