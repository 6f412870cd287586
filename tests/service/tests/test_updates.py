import base64

UPDATE_PATH = "/updates/stable/windows/x86_64/0.5.5"


async def test_no_update_until_one_is_offered_then_its_package_is_served(local):
    assert (await local.api("GET", UPDATE_PATH)).status == 204
    package = b"signed package bytes"
    await local.control("POST", "/control/update", {
        "status": 200, "answer": {"version": "0.6.0", "body": None, "signature": "c2ln"},
        "package_base64": base64.b64encode(package).decode()})
    offered = await local.api("GET", UPDATE_PATH)
    assert offered.status == 200
    assert offered.json["version"] == "0.6.0" and offered.json["body"] is None
    assert offered.json["url"] == local.api_url + "/updates/package"
    async with local.http.get(offered.json["url"], ssl=local.ssl) as response:
        assert response.headers["Content-Length"] == str(len(package))
        assert await response.read() == package


async def test_a_chunked_package_comes_without_content_length(local):
    package = b"chunked package bytes"
    await local.control("POST", "/control/update", {
        "status": 200, "answer": {"version": "0.6.0", "signature": "c2ln"},
        "package_base64": base64.b64encode(package).decode(), "chunked": True})
    offered = await local.api("GET", UPDATE_PATH)
    async with local.http.get(offered.json["url"], ssl=local.ssl) as response:
        assert "Content-Length" not in response.headers
        assert await response.read() == package
