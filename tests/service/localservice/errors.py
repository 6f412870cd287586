"""Error answers: every refusal is a JSON object with a snake_case "code"."""
import json

from aiohttp import web


class ApiError(Exception):
    def __init__(self, status, code, **extra):
        super().__init__(code)
        self.status = status
        self.code = code
        self.extra = extra

    def response(self):
        return json_response({"code": self.code, **self.extra}, status=self.status)


def json_response(value, status=200, headers=None):
    return web.Response(
        status=status,
        text=json.dumps(value, separators=(",", ":")),
        content_type="application/json",
        headers=headers,
    )


def bad_request(code="invalid_request", **extra):
    return ApiError(400, code, **extra)


def forbidden(code="permission_denied"):
    return ApiError(403, code)


def not_found(code="not_found"):
    return ApiError(404, code)


def conflict(code, **extra):
    return ApiError(409, code, **extra)
