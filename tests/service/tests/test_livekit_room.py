import os
import socket
import urllib.parse

import aiohttp
import jwt
import pytest

from conftest import LIVEKIT_KEY, LIVEKIT_URL
from seed_ids import BRUNO, COMMAND


def livekit_listening():
    if "NUBREL_LIVEKIT_URL" not in os.environ:
        return False
    address = urllib.parse.urlsplit(LIVEKIT_URL)
    try:
        socket.create_connection((address.hostname, address.port or 80), timeout=0.5).close()
        return True
    except OSError:
        return False


pytestmark = pytest.mark.skipif(not livekit_listening(), reason="no local LiveKit server configured")


async def signal(http, token):
    url = f"{LIVEKIT_URL}/rtc?access_token={token}&auto_subscribe=1&protocol=15&sdk=python&version=1.0.0"
    return await http.ws_connect(url, timeout=aiohttp.ClientWSTimeout(ws_close=5))


async def test_real_livekit_server_admits_the_minted_token_and_refuses_a_forged_one(local):
    token = await local.sign_in(BRUNO)
    answer = await local.api("POST", f"/api/v1/networks/{COMMAND}/session-credential", token, {})
    assert answer.json["url"] == LIVEKIT_URL
    async with aiohttp.ClientSession() as http:
        room = await signal(http, answer.json["token"])
        first = await room.receive(timeout=10)
        assert first.type == aiohttp.WSMsgType.BINARY
        await room.close()

        claims = jwt.decode(answer.json["token"], options={"verify_signature": False})
        forged = jwt.encode(claims, "not-the-server-secret-but-long-enough-for-hs256", algorithm="HS256")
        with pytest.raises(aiohttp.WSServerHandshakeError) as refused:
            await signal(http, forged)
        assert refused.value.status == 401
        assert claims["iss"] == LIVEKIT_KEY
