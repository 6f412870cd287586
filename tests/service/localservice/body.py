"""Reading request bodies and their fields; a wrong shape is a 400 with a code, never a crash."""
import json
import uuid

from .errors import bad_request


async def json_object(request, required=True):
    raw = await request.read()
    if not raw:
        if required:
            raise bad_request("invalid_json")
        return {}
    try:
        value = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        raise bad_request("invalid_json")
    if not isinstance(value, dict):
        raise bad_request("invalid_json")
    return value


def text(body, key, required=True, max_length=4096):
    value = body.get(key)
    if value is None and not required:
        return None
    if not isinstance(value, str) or not value or len(value) > max_length:
        raise bad_request("invalid_field", field=key)
    return value


def integer(body, key, required=True, minimum=None):
    value = body.get(key)
    if value is None and not required:
        return None
    if isinstance(value, bool) or not isinstance(value, int):
        raise bad_request("invalid_field", field=key)
    if minimum is not None and value < minimum:
        raise bad_request("invalid_field", field=key)
    return value


def boolean(body, key, default=None):
    value = body.get(key, default)
    if not isinstance(value, bool):
        raise bad_request("invalid_field", field=key)
    return value


def uuid_text(body, key, required=True):
    value = body.get(key)
    if value is None and not required:
        return None
    return parse_uuid(value, key)


def parse_uuid(value, field):
    """The canonical lower-case form; any other spelling is refused, as ids compare as text."""
    if isinstance(value, str):
        try:
            if str(uuid.UUID(value)) == value:
                return value
        except ValueError:
            pass
    raise bad_request("invalid_field", field=field)
