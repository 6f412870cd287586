"""The update endpoint: 204 while no update is offered, else the answer the control API set."""
from aiohttp import web

from .context import service_of
from .errors import json_response

PACKAGE_FILE = "update-package.bin"


async def check(request):
    service = service_of(request)
    update = service.store.state["update"]
    if update.get("status", 204) == 204:
        return web.Response(status=204)
    return json_response(update.get("answer", {}), status=update["status"])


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


def add_routes(app):
    app.router.add_get("/updates/stable/{target}/{arch}/{current_version}", check)
    app.router.add_get("/updates/package", package)
