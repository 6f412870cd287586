"""POST /api/v1/commands: joining and leaving networks and operations, and the radio's control."""
from . import body, radio
from .context import authenticate, service_of
from .errors import ApiError, bad_request, conflict, forbidden, json_response, not_found
from .views import can_join, network_view, operation_view, participant_state, require_access


def admit(store, operation, user_id):
    """An approved participant is put on the operation's networks that join by themselves."""
    operation.setdefault("participants", {})[user_id] = "APPROVED"
    for network in store.networks_of(operation["organization_id"]):
        if network.get("operation_id") == operation["id"] and network.get("auto_join"):
            joined_by = network.setdefault("joined_by", [])
            if user_id not in joined_by:
                joined_by.append(user_id)


def dismiss(store, operation, user_id):
    operation.get("participants", {}).pop(user_id, None)
    for network in store.networks_of(operation["organization_id"]):
        if network.get("operation_id") == operation["id"] and user_id in network.get("joined_by", []):
            network["joined_by"].remove(user_id)


def owned(item, organization_id, missing_code):
    if item is None or (organization_id is not None and item.get("organization_id") != organization_id):
        raise not_found(missing_code)
    return item


def network_join(store, user_id, organization_id, command):
    network = owned(store.network(body.uuid_text(command, "network_id")), organization_id, "network_not_found")
    require_access(store, network["organization_id"], user_id)
    joined_by = network.setdefault("joined_by", [])
    if user_id not in joined_by:
        if not can_join(store, network, user_id):
            raise forbidden("permission_denied")
        joined_by.append(user_id)
        store.changed(network["organization_id"], "network_join")
    return network_view(store, network, user_id)


def network_leave(store, user_id, organization_id, command):
    network = owned(store.network(body.uuid_text(command, "network_id")), organization_id, "network_not_found")
    require_access(store, network["organization_id"], user_id)
    joined_by = network.setdefault("joined_by", [])
    if user_id in joined_by:
        if not network.get("self_leave", False):
            raise forbidden("permission_denied")
        joined_by.remove(user_id)
        store.changed(network["organization_id"], "network_leave")
    return network_view(store, network, user_id)


def operation_join(store, user_id, organization_id, command):
    operation = owned(
        store.operation(body.uuid_text(command, "operation_id")), organization_id, "operation_not_found"
    )
    require_access(store, operation["organization_id"], user_id)
    if operation.get("state") != "ACTIVE":
        raise conflict("operation_not_active")
    current = participant_state(operation, user_id)
    if current not in ("APPROVED", "REQUESTED", "PLANNED"):
        if operation.get("access_policy") == "OPEN":
            admit(store, operation, user_id)
        else:
            operation.setdefault("participants", {})[user_id] = "REQUESTED"
        store.changed(operation["organization_id"], "operation_join")
    return operation_view(operation, user_id)


def operation_leave(store, user_id, organization_id, command):
    operation = owned(
        store.operation(body.uuid_text(command, "operation_id")), organization_id, "operation_not_found"
    )
    require_access(store, operation["organization_id"], user_id)
    if participant_state(operation, user_id) is not None:
        dismiss(store, operation, user_id)
        store.changed(operation["organization_id"], "operation_leave")
    return operation_view(operation, user_id)


HANDLERS = {
    "network_join": network_join,
    "network_leave": network_leave,
    "operation_join": operation_join,
    "operation_leave": operation_leave,
}


async def command(request):
    service = service_of(request)
    session = authenticate(request)
    request_body = await body.json_object(request)
    organization_id = body.uuid_text(request_body, "organization_id", required=False)
    command_body = request_body.get("command")
    if not isinstance(command_body, dict):
        raise bad_request("invalid_field", field="command")
    kind = command_body.get("type")
    if kind == "radio_control":
        if organization_id is None:
            raise bad_request("invalid_field", field="organization_id")
        answer = radio.control(service.store, session["user_id"], organization_id, command_body)
    elif kind in HANDLERS:
        answer = HANDLERS[kind](service.store, session["user_id"], organization_id, command_body)
    else:
        raise ApiError(400, "unknown_command")
    return json_response(answer)


def add_routes(app):
    app.router.add_post("/api/v1/commands", command)
