"""A peer written with LiveKit's own Python SDK, for the interoperability tests.

    python_peer.py tone FREQUENCY SECONDS     publishes a sine tone for SECONDS
    python_peer.py listen FREQUENCY SECONDS   hears the first remote audio track for SECONDS of
                                              sound and prints the prominence of FREQUENCY and
                                              the track's name
    python_peer.py follow FREQUENCY SECONDS   the same for each time the track sounds again,
                                              each followed by {"quiet": true} once half a
                                              second has passed without sound, until stopped

The room URL and token come from NUBREL_PEER_URL and NUBREL_PEER_TOKEN. Every line printed is
one JSON object.
"""
import asyncio
import json
import os
import sys

import numpy as np
from livekit import rtc

RATE = 48000
FRAME = 480
OTHER_FREQUENCIES = (150, 270, 1000, 1150, 1900, 2500, 3100, 4200)


def say(**values):
    print(json.dumps(values), flush=True)


def goertzel_power(samples, frequency):
    coefficient = 2 * np.cos(2 * np.pi * frequency / RATE)
    previous = before = 0.0
    for sample in samples.astype(np.float64):
        previous, before = sample + coefficient * previous - before, previous
    return previous * previous + before * before - coefficient * previous * before


def prominence(samples, frequency):
    # A reference bin near the tone itself would measure the tone.
    references = [f for f in OTHER_FREQUENCIES if abs(f - frequency) > 100]
    others = np.mean([goertzel_power(samples, f) for f in references])
    return goertzel_power(samples, frequency) / max(others, 1e-9)


async def tone(room, frequency, seconds):
    source = rtc.AudioSource(RATE, 1)
    track = rtc.LocalAudioTrack.create_audio_track("python-tone", source)
    options = rtc.TrackPublishOptions(source=rtc.TrackSource.SOURCE_MICROPHONE)
    await room.local_participant.publish_track(track, options)
    say(published=True)
    for index in range(int(seconds * RATE / FRAME)):
        t = (np.arange(FRAME) + index * FRAME) / RATE
        data = (8000 * np.sin(2 * np.pi * frequency * t)).astype(np.int16)
        await source.capture_frame(rtc.AudioFrame(data.tobytes(), RATE, 1, FRAME))


LOUD = 500
QUIET_SECONDS = 0.5


def loud(samples):
    return np.max(np.abs(samples.astype(np.int32))) > LOUD


async def first_audio_track(room):
    subscribed = asyncio.get_running_loop().create_future()

    @room.on("track_subscribed")
    def on_track(track, publication, participant):
        if track.kind == rtc.TrackKind.KIND_AUDIO and not subscribed.done():
            subscribed.set_result((track, publication.name))

    for participant in room.remote_participants.values():
        for publication in participant.track_publications.values():
            if publication.track and publication.kind == rtc.TrackKind.KIND_AUDIO and not subscribed.done():
                subscribed.set_result((publication.track, publication.name))
    say(joined=True)
    return await subscribed


async def hear(frames, frequency, seconds, name):
    heard = []
    while len(heard) * FRAME < seconds * RATE:
        samples = np.frombuffer((await anext(frames)).frame.data, dtype=np.int16)
        if heard or loud(samples):
            heard.append(samples)
    audio = np.concatenate(heard)
    say(prominence=float(prominence(audio, frequency)), peak=int(np.max(np.abs(audio.astype(np.int32)))), track=name)


# A muted track may send no frames at all: time without frames is quiet too.
async def fall_quiet(frames):
    loop = asyncio.get_running_loop()
    quiet_since = loop.time()
    while loop.time() - quiet_since < QUIET_SECONDS:
        try:
            event = await asyncio.wait_for(anext(frames), 0.1)
        except asyncio.TimeoutError:
            continue
        if loud(np.frombuffer(event.frame.data, dtype=np.int16)):
            quiet_since = loop.time()
    say(quiet=True)


async def listen(room, frequency, seconds):
    track, name = await first_audio_track(room)
    await hear(aiter(rtc.AudioStream(track, sample_rate=RATE, num_channels=1)), frequency, seconds, name)


async def follow(room, frequency, seconds):
    track, name = await first_audio_track(room)
    frames = aiter(rtc.AudioStream(track, sample_rate=RATE, num_channels=1))
    while True:
        await hear(frames, frequency, seconds, name)
        await fall_quiet(frames)


async def main():
    mode, frequency, seconds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    room = rtc.Room()
    await room.connect(os.environ["NUBREL_PEER_URL"], os.environ["NUBREL_PEER_TOKEN"])
    try:
        await {"tone": tone, "listen": listen, "follow": follow}[mode](room, frequency, seconds)
    finally:
        await room.disconnect()


if __name__ == "__main__":
    asyncio.run(main())
