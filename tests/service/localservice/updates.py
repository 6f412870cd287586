"""The update endpoint. The control API scripts its answer (an offer and a package, or a release
folder); else the release folder the service was started with is offered to every client older
than it that asks for a package kind it has; else nothing (204)."""
from aiohttp import web

from . import release
from .context import service_of
from .errors import json_response

PACKAGE_FILE = "update-package.bin"


def offered_release(service, update):
    if "release" in update:
        return update["release"]
    if update.get("status", 204) == 204:
        return service.settings.update_release
    return None


async def check(request):
    service = service_of(request)
    update = service.store.state["update"]
    folder = offered_release(service, update)
    if folder is None and update.get("status", 204) != 204:
        return json_response(update.get("answer", {}), status=update["status"])
    offer = release.load(folder) if folder else None
    kind = request.query.get("package", "")
    if offer is None or kind not in offer["packages"] or (
            release.version_key(offer["version"]) <= release.version_key(request.match_info["current_version"])):
        return web.Response(status=204)
    package = offer["packages"][kind]
    return json_response({
        "version": offer["version"], "body": offer.get("body"), "package": kind,
        "signature": package["signature"],
        "url": f"{service.settings.public_url}/updates/releases/{package['file']}",
    })


async def package(request):
    service = service_of(request)
    path = service.store.data_dir / PACKAGE_FILE
    if not path.exists():
        return json_response({"code": "not_found"}, status=404)
    if not service.store.state["update"].get("chunked"):
        return web.FileResponse(path, headers={"Content-Type": "application/octet-stream"})
    data = path.read_bytes()
    response = web.StreamResponse(headers={"Content-Type": "application/octet-stream"})
    response.enable_chunked_encoding()
    await response.prepare(request)
    half = len(data) // 2
    for part in (data[:half], data[half:]):
        await response.write(part)
    await response.write_eof()
    return response


async def release_package(request):
    """Only the files a release names are served from its folder."""
    service = service_of(request)
    folder = offered_release(service, service.store.state["update"])
    offer = release.load(folder) if folder else None
    name = request.match_info["file"]
    if offer is None or name not in {entry["file"] for entry in offer["packages"].values()}:
        return json_response({"code": "not_found"}, status=404)
    return web.FileResponse(f"{folder}/{name}", headers={"Content-Type": "application/octet-stream"})


def add_routes(app):
    app.router.add_get("/updates/stable/{target}/{arch}/{current_version}", check)
    app.router.add_get("/updates/package", package)
    app.router.add_get("/updates/releases/{file}", release_package)
