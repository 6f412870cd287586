"""The API application and the live state around the store."""
from aiohttp import web

from . import auth, commands, directory, events, radio, transfers, updates, voice
from .context import SERVICE, Settings
from .middleware import errors, idempotent, record, scripted
from .store import Store


class Service:
    def __init__(self, store, settings):
        self.store = store
        self.settings = settings
        # The livekit-server the service started with; a test may point the credentials elsewhere.
        self.own_livekit_url = settings.livekit_url
        self.pending = {}
        self.events = events.EventHub()
        self.faults = []
        self.fault_sequence = 0
        self.recorded = []
        self.sequence = 0
        self.replays = {}
        self.misbehaviours = []
        store.listeners.append(self.events.state_changed)


def build_api(service):
    app = web.Application(middlewares=[record, scripted, errors, idempotent], client_max_size=4 * 1024 * 1024)
    app[SERVICE] = service
    for module in (auth, directory, commands, events, voice, radio, transfers, updates):
        module.add_routes(app)
    return app


def create_service(seed, data, settings=None):
    return Service(Store(seed, data), settings or Settings())
