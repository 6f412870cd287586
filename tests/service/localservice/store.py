"""The service's state: loaded from the seed, kept in memory, written to the data folder after
every change so that a restarted service keeps its sign-ins."""
import copy
import json
import os
import pathlib


def _by_id(items, key="id"):
    return {item[key]: item for item in items}


def state_from_seed(seed):
    return {
        "revision": 0,
        "minimum_client_version": seed.get("minimum_client_version", "0.1.0"),
        "users": _by_id(seed.get("users", [])),
        "organizations": _by_id(seed.get("organizations", [])),
        "networks": _by_id(seed.get("networks", [])),
        "operations": _by_id(seed.get("operations", [])),
        "open_spaces": _by_id(seed.get("open_spaces", []), key="code"),
        "stations": _by_id(seed.get("stations", []), key="organization_id"),
        "update": seed.get("update", {"status": 204}),
        "sessions": {},
        "transfers": {},
        "telemetry": [],
    }


class Store:
    def __init__(self, seed_path, data_dir):
        self.seed_path = pathlib.Path(seed_path)
        self.data_dir = pathlib.Path(data_dir)
        self.state_path = self.data_dir / "state.json"
        self.listeners = []
        self.state = self._load()

    def _seed(self):
        return json.loads(self.seed_path.read_text(encoding="utf-8"))

    def _load(self):
        if self.state_path.exists():
            try:
                return json.loads(self.state_path.read_text(encoding="utf-8"))
            except ValueError:
                pass
        return state_from_seed(self._seed())

    def reset(self):
        self.state = state_from_seed(self._seed())
        self.save()

    def save(self):
        self.data_dir.mkdir(parents=True, exist_ok=True)
        temporary = self.state_path.with_suffix(".tmp")
        temporary.write_text(json.dumps(self.state, indent=2), encoding="utf-8")
        os.replace(temporary, self.state_path)

    def changed(self, organization_id, change_kind):
        """Every change ends here: one revision step, one save, one notice per listener."""
        self.state["revision"] += 1
        self.save()
        for listener in self.listeners:
            listener(organization_id, change_kind, self.state["revision"])

    # Lookups used by every handler.
    def user(self, user_id):
        return self.state["users"].get(user_id)

    def organization(self, organization_id):
        return self.state["organizations"].get(organization_id)

    def network(self, network_id):
        return self.state["networks"].get(network_id)

    def operation(self, operation_id):
        return self.state["operations"].get(operation_id)

    def networks_of(self, organization_id):
        return [n for n in self.state["networks"].values() if n.get("organization_id") == organization_id]

    def operations_of(self, organization_id):
        return [o for o in self.state["operations"].values() if o.get("organization_id") == organization_id]

    def member(self, organization, user_id):
        return organization.get("members", {}).get(user_id)

    def snapshot(self):
        return copy.deepcopy(self.state)
