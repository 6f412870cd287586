"""What every handler reaches through the application: the store, the settings, the live parts."""
import dataclasses
import time

from aiohttp import web

from .errors import ApiError

SERVICE = web.AppKey("service", object)


@dataclasses.dataclass
class Settings:
    public_url: str = ""
    access_ttl: int = 3600
    livekit_url: str | None = None
    livekit_key: str | None = None
    livekit_secret: str | None = None
    # The release folder (release.py) offered while no test scripts the update answer.
    update_release: str | None = None


def now():
    return int(time.time())


def service_of(request):
    return request.app[SERVICE]


def authenticate(request):
    """The session behind the bearer token; 401 with the code the client passes on otherwise."""
    service = service_of(request)
    header = request.headers.get("Authorization", "")
    if not header.startswith("Bearer "):
        raise ApiError(401, "session_required")
    token = header[len("Bearer "):]
    for session in service.store.state["sessions"].values():
        if session["access_token"] == token:
            if session["expires_at"] <= now():
                raise ApiError(401, "session_expired")
            return session
    raise ApiError(401, "session_required")
