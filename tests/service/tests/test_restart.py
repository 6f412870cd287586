import aiohttp

from conftest import LocalService, start_service, stop_service
from seed_ids import ALICE, LOGISTICS


async def test_restart_keeps_state_and_sign_ins_and_fresh_starts_from_the_seed(tmp_path):
    async def signed_in_and_joined(info, token):
        async with aiohttp.ClientSession() as http:
            local = LocalService(info, http)
            me = await local.api("GET", "/api/v1/me", token)
            return me.status == 200 and (await local.networks(token))[LOGISTICS]["joined"]

    process, info = start_service(tmp_path)
    async with aiohttp.ClientSession() as http:
        local = LocalService(info, http)
        token = await local.sign_in(ALICE)
        await local.command(token, {"type": "network_join", "network_id": LOGISTICS})
    stop_service(process)

    process, info = start_service(tmp_path)
    try:
        assert await signed_in_and_joined(info, token)
    finally:
        stop_service(process)

    process, info = start_service(tmp_path, "--fresh")
    try:
        async with aiohttp.ClientSession() as http:
            assert (await LocalService(info, http).api("GET", "/api/v1/me", token)).status == 401
    finally:
        stop_service(process)
