"""Sign-in with a PKCE proof, the stand-in for the sign-in provider's page, token rotation."""
import base64
import dataclasses
import hashlib
import html
import re
import secrets
import uuid

from aiohttp import web

from . import body
from .context import authenticate, now, service_of
from .errors import ApiError, bad_request, json_response

PENDING_LIFETIME = 600
COMPLETE_URL = "nubrel://auth/complete"
BASE64URL_43 = re.compile(r"^[A-Za-z0-9_-]{43}$")


@dataclasses.dataclass
class PendingSignIn:
    state: str
    challenge: str
    created_at: int
    user_id: str | None = None
    denied: bool = False


def challenge_of(verifier):
    digest = hashlib.sha256(verifier.encode("ascii")).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")


def session_answer(session):
    return {
        "access_token": session["access_token"],
        "refresh_token": session["refresh_token"],
        "expires_at": session["expires_at"],
        "token_type": "Bearer",
    }


def open_session(service, user_id):
    session = {
        "id": str(uuid.uuid4()),
        "user_id": user_id,
        "access_token": secrets.token_urlsafe(32),
        "refresh_token": secrets.token_urlsafe(32),
        "expires_at": now() + service.settings.access_ttl,
    }
    service.store.state["sessions"][session["id"]] = session
    service.store.save()
    return session


def approve(service, state, user_id):
    pending = service.pending.get(state)
    if pending is None:
        raise ApiError(404, "invalid_state")
    if user_id is None:
        user_id = next(iter(service.store.state["users"]), None)
    if service.store.user(user_id) is None:
        raise ApiError(404, "user_not_found")
    pending.user_id = user_id
    return pending


async def start(request):
    service = service_of(request)
    request_body = await body.json_object(request)
    if request_body.get("client") != "desktop":
        raise bad_request("invalid_client")
    challenge = request_body.get("challenge")
    if not isinstance(challenge, str) or not BASE64URL_43.match(challenge):
        raise bad_request("invalid_challenge")
    for stale in [p.state for p in service.pending.values() if now() - p.created_at > PENDING_LIFETIME]:
        del service.pending[stale]
    state = secrets.token_urlsafe(24)
    service.pending[state] = PendingSignIn(state=state, challenge=challenge, created_at=now())
    return json_response(
        {"authorize_url": f"{service.settings.public_url}/auth/authorize?state={state}", "state": state}
    )


async def exchange(request):
    service = service_of(request)
    request_body = await body.json_object(request)
    state = request_body.get("state")
    verifier = request_body.get("verifier")
    pending = service.pending.get(state) if isinstance(state, str) else None
    if pending is None:
        raise bad_request("invalid_state")
    if not isinstance(verifier, str) or not BASE64URL_43.match(verifier):
        raise bad_request("invalid_verifier")
    if not secrets.compare_digest(challenge_of(verifier), pending.challenge):
        raise bad_request("invalid_verifier")
    if now() - pending.created_at > PENDING_LIFETIME:
        del service.pending[state]
        raise ApiError(410, "auth_expired")
    if pending.denied:
        del service.pending[state]
        raise ApiError(403, "auth_denied")
    if pending.user_id is None:
        return json_response({"status": "pending"}, status=202)
    del service.pending[state]
    return json_response(session_answer(open_session(service, pending.user_id)))


async def refresh(request):
    service = service_of(request)
    request_body = await body.json_object(request)
    token = body.text(request_body, "refresh_token")
    for session in service.store.state["sessions"].values():
        if secrets.compare_digest(session["refresh_token"].encode(), token.encode()):
            session["access_token"] = secrets.token_urlsafe(32)
            session["refresh_token"] = secrets.token_urlsafe(32)
            session["expires_at"] = now() + service.settings.access_ttl
            service.store.save()
            return json_response(session_answer(session))
    raise ApiError(401, "session_expired")


async def logout(request):
    service = service_of(request)
    session = authenticate(request)
    service.store.state["sessions"].pop(session["id"], None)
    service.store.save()
    return json_response({})


async def authorize_page(request):
    service = service_of(request)
    state = request.query.get("state", "")
    if state not in service.pending:
        return web.Response(status=404, text="This sign-in is unknown or finished.", content_type="text/plain")
    options = "".join(
        f'<option value="{html.escape(user["id"])}">{html.escape(user.get("name") or user["id"])}</option>'
        for user in service.store.state["users"].values()
    )
    page = f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Sign in to the local service</title></head>
<body><h1>Sign in to the local service</h1>
<form method="post" action="/auth/authorize">
<input type="hidden" name="state" value="{html.escape(state)}">
<label>Sign in as <select name="user_id">{options}</select></label>
<button type="submit" name="decision" value="approve">Approve</button>
<button type="submit" name="decision" value="deny">Deny</button>
</form></body></html>"""
    return web.Response(text=page, content_type="text/html")


async def authorize_decision(request):
    service = service_of(request)
    form = await request.post()
    state = form.get("state")
    if not isinstance(state, str) or state not in service.pending:
        raise ApiError(404, "invalid_state")
    if form.get("decision") == "deny":
        service.pending[state].denied = True
    else:
        user_id = form.get("user_id")
        approve(service, state, user_id if isinstance(user_id, str) else None)
    raise web.HTTPFound(COMPLETE_URL)


def add_routes(app):
    app.router.add_post("/api/v1/auth/discord/start", start)
    app.router.add_post("/api/v1/auth/exchange", exchange)
    app.router.add_post("/api/v1/auth/session/refresh", refresh)
    app.router.add_post("/api/v1/auth/logout", logout)
    app.router.add_get("/auth/authorize", authorize_page)
    app.router.add_post("/auth/authorize", authorize_decision)
