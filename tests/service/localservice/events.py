"""Tickets and the events WebSocket: a ticket as the first frame, then a frame per change."""
import asyncio
import dataclasses
import json
import secrets

from aiohttp import WSMsgType, web

from . import body
from .context import authenticate, now, service_of
from .errors import json_response
from .views import require_access

TICKET_LIFETIME = 60
FIRST_FRAME_LIMIT = 10
CLOSE_INVALID_TICKET = 4401


@dataclasses.dataclass
class Listener:
    socket: web.WebSocketResponse
    user_id: str
    organization_id: str


class EventHub:
    def __init__(self):
        self.tickets = {}
        self.listeners = []
        self._sends = set()

    def issue_ticket(self, user_id, organization_id):
        ticket = secrets.token_urlsafe(24)
        self.tickets[ticket] = (user_id, organization_id, now() + TICKET_LIFETIME)
        return ticket

    def redeem(self, ticket):
        entry = self.tickets.pop(ticket, None)
        if entry is None or entry[2] < now():
            return None
        return entry

    def matching(self, organization_id=None, user_id=None):
        return [
            listener
            for listener in self.listeners
            if (organization_id is None or listener.organization_id == organization_id)
            and (user_id is None or listener.user_id == user_id)
        ]

    def _spawn(self, coroutine):
        task = asyncio.get_running_loop().create_task(coroutine)
        self._sends.add(task)
        task.add_done_callback(self._sends.discard)

    async def _send(self, listener, text, times=1):
        try:
            for _ in range(times):
                await listener.socket.send_str(text)
        except (ConnectionError, RuntimeError):
            pass

    def push_text(self, text, organization_id=None, user_id=None, times=1):
        targets = self.matching(organization_id, user_id)
        for listener in targets:
            self._spawn(self._send(listener, text, times))
        return len(targets)

    def state_changed(self, organization_id, change_kind, revision):
        frame = {
            "kind": "state.changed",
            "change_kind": change_kind,
            "organization_id": organization_id,
            "revision": revision,
        }
        self.push_text(json.dumps(frame), organization_id=organization_id)

    async def close(self, organization_id=None, user_id=None, code=1000):
        targets = self.matching(organization_id, user_id)
        for listener in targets:
            await listener.socket.close(code=code)
        return len(targets)


def may_listen(service, user_id, organization_id):
    """Members with access, and guests of an open space, hear the organisation's changes."""
    for space in service.store.state["open_spaces"].values():
        if space.get("organization_id") == organization_id and user_id in space.get("guests", []):
            return
    require_access(service.store, organization_id, user_id)


async def ticket(request):
    service = service_of(request)
    session = authenticate(request)
    request_body = await body.json_object(request)
    organization_id = body.uuid_text(request_body, "organization_id")
    may_listen(service, session["user_id"], organization_id)
    value = service.events.issue_ticket(session["user_id"], organization_id)
    return json_response({"ticket": value, "expires_at": now() + TICKET_LIFETIME})


async def socket(request):
    service = service_of(request)
    hub = service.events
    ws = web.WebSocketResponse(heartbeat=30)
    await ws.prepare(request)
    try:
        first = await ws.receive(timeout=FIRST_FRAME_LIMIT)
    except asyncio.TimeoutError:
        await ws.close(code=CLOSE_INVALID_TICKET, message=b"ticket_required")
        return ws
    entry = hub.redeem(first.data) if first.type == WSMsgType.TEXT else None
    if entry is None:
        await ws.close(code=CLOSE_INVALID_TICKET, message=b"invalid_ticket")
        return ws
    user_id, organization_id, _ = entry
    listener = Listener(ws, user_id, organization_id)
    hub.listeners.append(listener)
    try:
        await ws.send_str(json.dumps({"kind": "ready", "organization_id": organization_id}))
        async for _ in ws:
            pass
    finally:
        hub.listeners.remove(listener)
    return ws


def add_routes(app):
    app.router.add_post("/api/v1/events/ticket", ticket)
    app.router.add_get("/api/v1/events", socket)
