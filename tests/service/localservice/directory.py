"""What the member reads: the user, organisations, networks, operations and open spaces."""
from .body import parse_uuid
from .context import authenticate, service_of
from .errors import bad_request, json_response, not_found
from .views import network_view, operation_view, organization_view, require_access, user_view


def organization_query(request):
    value = request.query.get("organization_id")
    if value is None:
        raise bad_request("invalid_field", field="organization_id")
    return parse_uuid(value, "organization_id")


def organization_scope(request):
    """The service, the caller's user id and the organisation the query names, access checked."""
    service = service_of(request)
    session = authenticate(request)
    organization, _ = require_access(service.store, organization_query(request), session["user_id"])
    return service, session["user_id"], organization


async def me(request):
    service = service_of(request)
    session = authenticate(request)
    return json_response(user_view(service.store.user(session["user_id"]) or {"id": session["user_id"]}))


async def organizations(request):
    service = service_of(request)
    session = authenticate(request)
    answer = []
    for organization in service.store.state["organizations"].values():
        member = service.store.member(organization, session["user_id"])
        if member is not None:
            answer.append(organization_view(organization, member))
    return json_response(answer)


async def networks(request):
    service, user_id, organization = organization_scope(request)
    return json_response(
        [network_view(service.store, n, user_id) for n in service.store.networks_of(organization["id"])]
    )


async def operations(request):
    service, user_id, organization = organization_scope(request)
    return json_response([operation_view(o, user_id) for o in service.store.operations_of(organization["id"])])


def open_space(service, code):
    space = service.store.state["open_spaces"].get(code)
    if space is None:
        raise not_found("invalid_invitation")
    return space


def open_space_view(space):
    return {
        "code": space["code"],
        "organization_id": space.get("organization_id"),
        "name": space.get("name"),
        "networks": [dict(network) for network in space.get("networks", [])],
    }


async def open_space_entry(request):
    service = service_of(request)
    session = authenticate(request)
    space = open_space(service, request.match_info["code"])
    guests = space.setdefault("guests", [])
    if session["user_id"] not in guests:
        guests.append(session["user_id"])
        service.store.changed(space.get("organization_id"), "open_nubrel_join")
    return json_response(open_space_view(space))


def add_routes(app):
    app.router.add_get("/api/v1/me", me)
    app.router.add_get("/api/v1/me/organizations", organizations)
    app.router.add_get("/api/v1/me/networks", networks)
    app.router.add_get("/api/v1/me/operations", operations)
    app.router.add_get("/api/v1/open-nubrel/{code}", open_space_entry)
