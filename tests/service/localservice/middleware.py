"""Around every API request: recording, the answers scripted through the control API,
idempotent replays of POSTs, and the mapping of every failure to a JSON code."""
import asyncio
import json
import logging
import time

from aiohttp import web

from .context import SERVICE
from .errors import ApiError, json_response

RECORD_LIMIT = 5000
DEFAULT_HANGUP_MS = 120_000
log = logging.getLogger("localservice")


def parsed_body(raw):
    if not raw:
        return None
    try:
        return json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        return raw.decode("utf-8", errors="replace")


@web.middleware
async def record(request, handler):
    service = request.app[SERVICE]
    try:
        raw = await request.read() if request.can_read_body else b""
    except web.HTTPRequestEntityTooLarge:
        return json_response({"code": "payload_too_large"}, status=413)
    service.sequence += 1
    service.recorded.append(
        {
            "seq": service.sequence,
            "at": time.time(),
            "method": request.method,
            "path": request.path,
            "query": request.query_string,
            "headers": dict(request.headers),
            "body": parsed_body(raw),
        }
    )
    del service.recorded[:-RECORD_LIMIT]
    return await handler(request)


def matches(fault, request):
    if fault.get("method") not in (None, request.method):
        return False
    if "path_prefix" in fault:
        return request.path.startswith(fault["path_prefix"])
    return fault.get("path") == request.path


def take_fault(service, request):
    for fault in service.faults:
        if matches(fault, request):
            if fault.get("times") is not None:
                fault["times"] -= 1
                if fault["times"] <= 0:
                    service.faults.remove(fault)
            return fault
    return None


def scripted_payload(fault):
    if "body_text" in fault:
        return fault["body_text"].encode("utf-8")
    if "body" in fault:
        return json.dumps(fault["body"]).encode("utf-8")
    return b""


async def hang(fault):
    await asyncio.sleep(fault.get("hang_ms", DEFAULT_HANGUP_MS) / 1000)


@web.middleware
async def scripted(request, handler):
    fault = take_fault(request.app[SERVICE], request)
    if fault is None:
        return await handler(request)
    await asyncio.sleep(fault.get("delay_ms", 0) / 1000)
    mode = fault.get("mode", "respond")
    if mode == "close":
        request.transport.close()
        raise asyncio.CancelledError
    if mode == "hang_before_headers":
        await hang(fault)
        request.transport.close()
        raise asyncio.CancelledError
    if "status" not in fault:
        return await handler(request)
    payload = scripted_payload(fault)
    content_type = fault.get("content_type", "application/json")
    if mode == "hang_mid_body":
        response = web.StreamResponse(status=fault["status"], headers=fault.get("headers"))
        response.content_type = content_type
        response.content_length = max(len(payload), 2)
        await response.prepare(request)
        await response.write(payload[: len(payload) // 2] or b" ")
        await hang(fault)
        request.transport.close()
        raise asyncio.CancelledError
    return web.Response(status=fault["status"], body=payload, content_type=content_type,
                        headers=fault.get("headers"))


def idempotency_scope(request):
    key = request.headers.get("Idempotency-Key")
    if request.method != "POST" or not key or request.path.startswith("/api/v1/auth/"):
        return None
    return (request.headers.get("Authorization", ""), request.path, key)


@web.middleware
async def idempotent(request, handler):
    service = request.app[SERVICE]
    scope = idempotency_scope(request)
    if scope is not None and scope in service.replays:
        status, text = service.replays[scope]
        return web.Response(status=status, text=text, content_type="application/json")
    response = await handler(request)
    if scope is not None and 200 <= response.status < 300 and isinstance(response, web.Response):
        service.replays[scope] = (response.status, response.text)
    return response


@web.middleware
async def errors(request, handler):
    try:
        return await handler(request)
    except ApiError as error:
        return error.response()
    except web.HTTPException as error:
        if error.status < 400:
            raise
        codes = {404: "not_found", 405: "method_not_allowed", 413: "payload_too_large"}
        return json_response({"code": codes.get(error.status, "invalid_request")}, status=error.status)
    except asyncio.CancelledError:
        raise
    except Exception:
        log.exception("unexpected failure on %s %s", request.method, request.path)
        return json_response({"code": "internal_error"}, status=500)
