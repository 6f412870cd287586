"""Stands in for the client that `make run` starts: joins a room on the local livekit-server,
writes the ids of the services scripts/test-services started beside it (its parent's other
children) to the file it is given, and ends at once without leaving the room, as the client does.
"""
import asyncio
import json
import os
import subprocess
import sys
import time
import warnings

import jwt
from jwt.warnings import InsecureKeyLengthWarning
from livekit import rtc

# The local livekit-server in dev mode signs with a short secret of its own choosing.
warnings.simplefilter("ignore", InsecureKeyLengthWarning)


def room_token():
    issued = int(time.time())
    claims = {
        "iss": os.environ["NUBREL_LIVEKIT_KEY"],
        "sub": "make-run-stand-in",
        "nbf": issued - 10,
        "exp": issued + 600,
        "video": {"room": "make-run", "roomJoin": True},
    }
    return jwt.encode(claims, os.environ["NUBREL_LIVEKIT_SECRET"], algorithm="HS256")


def services_beside_me():
    listed = subprocess.run(["pgrep", "-P", str(os.getppid())], capture_output=True, text=True).stdout
    return [int(pid) for pid in listed.split() if int(pid) != os.getpid()]


async def main(out):
    room = rtc.Room()
    await room.connect(os.environ["NUBREL_LIVEKIT_URL"], room_token())
    with open(out, "w") as file:
        json.dump(services_beside_me(), file)
    os._exit(0)


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1]))
