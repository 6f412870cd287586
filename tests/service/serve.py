#!/usr/bin/env python3
"""Starts the local service: the HTTPS API and events WebSocket, and the plain-HTTP control API,
both on loopback. Writes a ready file with the URLs once both listen."""
import argparse
import asyncio
import json
import logging
import os
import pathlib
import signal
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from aiohttp import web  # noqa: E402

from localservice import control, tls  # noqa: E402
from localservice.app import build_api, create_service  # noqa: E402
from localservice.context import Settings  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent


def arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8443, help="HTTPS API port (0 picks one)")
    parser.add_argument("--control-port", type=int, default=8444, help="control API port (0 picks one)")
    parser.add_argument("--data", required=True, help="folder for the state, transfers and certificates")
    parser.add_argument("--seed", default=str(HERE / "seeds" / "demo.json"))
    parser.add_argument("--certs", help="certificate folder (default: DATA/tls)")
    parser.add_argument("--ready-file", help="written with the URLs once the service listens")
    parser.add_argument("--fresh", action="store_true", help="start from the seed, not the saved state")
    parser.add_argument("--access-ttl", type=int, default=int(os.environ.get("NUBREL_SERVICE_ACCESS_TTL", 3600)))
    parser.add_argument("--livekit-url", default=os.environ.get("NUBREL_LIVEKIT_URL"))
    parser.add_argument("--livekit-key", default=os.environ.get("NUBREL_LIVEKIT_KEY"))
    parser.add_argument("--livekit-secret", default=os.environ.get("NUBREL_LIVEKIT_SECRET"))
    parser.add_argument("--update-release", help="release folder (release.py) to offer to older clients")
    return parser.parse_args()


def bound_port(site):
    return site._server.sockets[0].getsockname()[1]


def write_ready(path, info):
    path = pathlib.Path(path)
    temporary = path.with_suffix(".tmp")
    temporary.write_text(json.dumps(info), encoding="utf-8")
    os.replace(temporary, path)


async def main():
    args = arguments()
    data = pathlib.Path(args.data)
    data.mkdir(parents=True, exist_ok=True)
    if args.fresh:
        (data / "state.json").unlink(missing_ok=True)
    bundle, cert_file, key_file = tls.ensure_certificates(args.certs or data / "tls")
    settings = Settings(access_ttl=args.access_ttl, livekit_url=args.livekit_url,
                        livekit_key=args.livekit_key, livekit_secret=args.livekit_secret,
                        update_release=args.update_release)
    service = create_service(args.seed, data, settings)

    api_runner = web.AppRunner(build_api(service), access_log=None, handler_cancellation=True)
    control_runner = web.AppRunner(control.build(service), access_log=None)
    await api_runner.setup()
    await control_runner.setup()
    api_site = web.TCPSite(api_runner, args.host, args.port, ssl_context=tls.server_context(cert_file, key_file))
    control_site = web.TCPSite(control_runner, args.host, args.control_port)
    await api_site.start()
    await control_site.start()

    settings.public_url = f"https://{args.host}:{bound_port(api_site)}"
    info = {
        "api_url": settings.public_url,
        "control_url": f"http://{args.host}:{bound_port(control_site)}",
        "ca_bundle": str(bundle),
        "pid": os.getpid(),
    }
    if args.ready_file:
        write_ready(args.ready_file, info)

    stop = asyncio.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_running_loop().add_signal_handler(number, stop.set)
    await stop.wait()
    await service.events.close(code=1001)
    await api_runner.cleanup()
    await control_runner.cleanup()


if __name__ == "__main__":
    logging.basicConfig(level=logging.WARNING, format="local service: %(message)s")
    asyncio.run(main())
