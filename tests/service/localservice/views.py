"""What one member sees of the stored objects, and the organisation access rule."""
from .errors import forbidden, not_found

INTERNAL_NETWORK_KEYS = ("rights", "joined_by", "auto_join")


def user_view(user):
    return {key: user.get(key) for key in ("id", "name", "avatar", "discord_id")}


def client_access(organization, member):
    return bool(member.get("client_access", organization.get("client_access", False)))


def organization_view(organization, member):
    return {
        "id": organization["id"],
        "name": organization.get("name"),
        "display_name": member.get("display_name"),
        "service_available": bool(organization.get("service_available", False)),
        "client_access": client_access(organization, member),
        "capabilities": list(member.get("capabilities", [])),
        "branding": organization.get("branding", {}),
        "guild_id": organization.get("guild_id"),
    }


def require_access(store, organization_id, user_id):
    """The organisation and the member record, or the refusal the client gives the choice up on."""
    organization = store.organization(organization_id)
    if organization is None:
        raise not_found("organization_not_found")
    member = store.member(organization, user_id)
    if member is None:
        raise forbidden("permission_denied")
    if not organization.get("service_available", False):
        raise forbidden("subscription_required")
    if not client_access(organization, member):
        raise forbidden("client_access_required")
    return organization, member


def rights(network, user_id):
    """(has access, rx, tx) of a member on a network."""
    table = network.get("rights", {})
    entry = table.get(user_id, table.get("*"))
    if entry is None:
        return False, False, False
    return True, bool(entry.get("rx", False)), bool(entry.get("tx", False))


def participant_state(operation, user_id):
    return operation.get("participants", {}).get(user_id)


def can_join(store, network, user_id):
    has_access, _, _ = rights(network, user_id)
    if not has_access or not network.get("self_join", False) or network.get("state", "ACTIVE") != "ACTIVE":
        return False
    operation_id = network.get("operation_id")
    if operation_id is None:
        return True
    operation = store.operation(operation_id)
    return operation is not None and participant_state(operation, user_id) == "APPROVED"


def network_view(store, network, user_id):
    view = {k: v for k, v in network.items() if k not in INTERNAL_NETWORK_KEYS}
    joined_by = network.get("joined_by", [])
    joined = user_id in joined_by
    _, rx, tx = rights(network, user_id)
    view.update(
        joined=joined,
        rx=rx if joined else False,
        tx=tx if joined else False,
        joinable=not joined and can_join(store, network, user_id),
        participant_count=len(joined_by),
        participants=[
            {"id": member_id, "name": (store.user(member_id) or {}).get("name")} for member_id in joined_by
        ],
    )
    view.setdefault("operation_id", None)
    return view


def operation_view(operation, user_id):
    view = {k: v for k, v in operation.items() if k != "participants"}
    view["participant_state"] = participant_state(operation, user_id)
    return view
