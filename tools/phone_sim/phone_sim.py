#!/usr/bin/env python3
"""Phone-app simulator for the Android Wi-Fi receiver.

Casts an H.264 Annex-B clip and an AAC (ADTS) clip the way the companion
phone app does: on the video connection SPS, PPS and the screen-size message,
then one record per access unit; on the audio connection one record per AAC
frame. Every record is the 16-byte little-endian header (type, payload
length, timestamp in microseconds) followed by the payload.

Prints one JSON summary line on stdout when it ends.
"""

import argparse
import json
import os
import random
import select
import socket
import struct
import sys
import threading
import time

SPS, PPS, VIDEO_FRAME, DEVICE_GEOMETRY, AUDIO_FRAME = 1, 2, 3, 4, 5


def header(kind, length, ts):
    return struct.pack("<Iiq", kind, length, ts)


def split_nal_units(data):
    """Returns the NAL units of an Annex-B stream, without start codes."""
    units = []
    i, n = 0, len(data)
    starts = []
    while i + 3 <= n:
        if data[i] == 0 and data[i + 1] == 0 and data[i + 2] == 1:
            starts.append((i, i + 3))
            i += 3
        elif i + 4 <= n and data[i:i + 4] == b"\x00\x00\x00\x01":
            starts.append((i, i + 4))
            i += 4
        else:
            i += 1
    for k, (_, begin) in enumerate(starts):
        end = starts[k + 1][0] if k + 1 < len(starts) else n
        unit = data[begin:end]
        if unit:
            units.append(unit)
    return units


def first_mb_is_zero(nal):
    # first_mb_in_slice is ue(v); a leading 1 bit encodes 0.
    return len(nal) > 1 and (nal[1] & 0x80) != 0


def access_units(data):
    """Splits the clip into (sps, pps, [access unit payloads])."""
    sps = pps = None
    aus = []
    pending = []
    current = None
    for nal in split_nal_units(data):
        kind = nal[0] & 0x1F
        if kind == 7:
            sps = sps or nal
            continue
        if kind == 8:
            pps = pps or nal
            continue
        if kind == 9:  # access unit delimiter
            continue
        if 1 <= kind <= 5:
            if current is None or first_mb_is_zero(nal):
                if current is not None:
                    aus.append(current)
                current = pending + [nal]
                pending = []
            else:
                current.append(nal)
        else:
            pending.append(nal)
    if current is not None:
        aus.append(current)
    payloads = [b"\x00\x00\x00\x01".join(units) for units in aus]
    return sps, pps, payloads


def adts_frames(data, strip):
    frames = []
    i = 0
    while i + 7 <= len(data):
        if data[i] != 0xFF or (data[i + 1] & 0xF0) != 0xF0:
            i += 1
            continue
        length = ((data[i + 3] & 0x03) << 11) | (data[i + 4] << 3) | (data[i + 5] >> 5)
        if length < 7 or i + length > len(data):
            break
        head = 9 if (data[i + 1] & 0x01) == 0 else 7
        frames.append(data[i + head:i + length] if strip else data[i:i + length])
        i += length
    return frames


class Pacer:
    def __init__(self, realtime):
        self.realtime = realtime
        self.start = time.monotonic()

    def wait_until(self, seconds):
        if not self.realtime:
            return
        delay = self.start + seconds - time.monotonic()
        if delay > 0:
            time.sleep(delay)


def connect(host, port, timeout):
    sock = socket.create_connection((host, port), timeout=timeout)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def try_second_phone(args, sps):
    """Connects as a second phone; True when the receiver closes it."""
    try:
        sock = connect(args.host, args.video_port, 5)
    except OSError:
        return True
    try:
        sock.sendall(header(SPS, len(sps), 0) + sps)
        sock.settimeout(5)
        try:
            return sock.recv(1) == b""
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False
    finally:
        sock.close()


def send_video(args, summary, send_log, handshake_sent):
    clip = open(args.video, "rb").read()
    sps, pps, frames = access_units(clip)
    if sps is None or pps is None or not frames:
        raise SystemExit("clip has no SPS, PPS or frames: " + args.video)
    if args.frames:
        frames = frames[:args.frames]
    sock = connect(args.host, args.video_port, 10)
    rng = random.Random(args.seed)
    geometry = args.geometry_json or json.dumps(
        {"deviceWidth": args.width, "deviceHeight": args.height})
    if args.garbage_before:
        sock.sendall(bytes(rng.randrange(256) for _ in range(args.garbage_before)))
    sock.sendall(header(SPS, len(sps), 0) + sps)
    sock.sendall(header(PPS, len(pps), 0) + pps)
    for text in args.bad_geometry:
        body = text.encode()
        sock.sendall(header(DEVICE_GEOMETRY, len(body), 0) + body)
    body = geometry.encode()
    sock.sendall(header(DEVICE_GEOMETRY, len(body), 0) + body)
    handshake_sent.set()
    if args.second_phone:
        time.sleep(args.second_phone_delay)
        summary["second_phone_refused"] = try_second_phone(args, sps)
    pacer = Pacer(not args.fast)
    interval = 1.0 / args.fps
    sent = 0
    for index, payload in enumerate(frames):
        if args.step_stdin and index > 0:
            # The receiver's side says when the previous frame is done.
            if not sys.stdin.readline():
                break
        pacer.wait_until(index * interval)
        ts = int(round(index * 1e6 / args.fps))
        if args.rotate_at is not None and index == args.rotate_at:
            for _ in range(args.rotations):
                sock.sendall(header(PPS, len(pps), ts) + pps)
        if (args.garbage_every and index > 0 and index % args.garbage_every == 0) or \
                index in args.garbage_at:
            sock.sendall(bytes(rng.randrange(256) for _ in range(args.garbage_bytes)))
        record = header(VIDEO_FRAME, len(payload), ts) + payload
        if args.stall_at is not None and index == args.stall_at:
            half = 16 + len(payload) // 2
            sock.sendall(record[:half])
            time.sleep(args.stall_ms / 1000.0)
            # The first bytes after the stall arrive on their own, while the
            # record is still incomplete; the rest follows a moment later.
            sock.sendall(record[half:half + 16])
            time.sleep(0.1)
            sock.sendall(record[half + 16:])
            # The phone's own clock stood still as well: the frames after the
            # stall keep their spacing instead of arriving as a burst.
            pacer.start += args.stall_ms / 1000.0 + 0.1
        else:
            sock.sendall(record)
        if send_log is not None:
            send_log.write("%d %d\n" % (index, time.monotonic_ns()))
            send_log.flush()
        sent += 1
    summary["frames_sent"] = sent
    summary["width"] = args.width
    summary["height"] = args.height
    return sock


def peer_closed(sock):
    """True when the receiver has closed the connection (nothing is ever read
    from the sound connection, so any readable byte or end means it ended)."""
    try:
        readable, _, _ = select.select([sock], [], [], 0)
        return bool(readable) and sock.recv(1, socket.MSG_PEEK) == b""
    except OSError:
        return True


def send_audio(args, summary, picture_running):
    """Sends the sound records. Like the phone app, it opens the sound
    connection again when the receiver closes it while the picture still
    goes out (a receiver that has not yet taken the picture connection as
    its cast refuses the sound), and goes on with the record that is due."""
    frames = adts_frames(open(args.audio, "rb").read(), args.raw_aac)
    if args.audio_frames:
        frames = frames[:args.audio_frames]
    try:
        sock = connect(args.host, args.audio_port, 10)
    except OSError as error:
        summary["audio_error"] = str(error)
        return None
    pacer = Pacer(not args.fast)
    sent = 0
    reconnects = 0
    index = 0
    while index < len(frames):
        seconds = index * 1024 / 44100.0
        pacer.wait_until(seconds)
        ts = int(round(seconds * 1e6)) if not args.no_audio_timestamps else -1
        try:
            if peer_closed(sock):
                raise ConnectionResetError("the receiver closed the sound connection")
            sock.sendall(header(AUDIO_FRAME, len(frames[index]), ts) + frames[index])
            sent += 1
            index += 1
        except OSError as error:
            sock.close()
            if not picture_running() or reconnects >= args.audio_reconnects:
                summary["audio_error"] = str(error)
                sock = None
                break
            reconnects += 1
            time.sleep(0.2)
            try:
                sock = connect(args.host, args.audio_port, 10)
            except OSError as connect_error:
                summary["audio_error"] = str(connect_error)
                sock = None
                break
            if pacer.realtime:
                # The records that fell due while connecting again are
                # skipped, as a phone's live sound would be.
                index = max(index, int((time.monotonic() - pacer.start) * 44100.0 / 1024))
    summary["audio_frames_sent"] = sent
    summary["audio_reconnects"] = reconnects
    return sock


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--video-port", type=int, default=3299)
    parser.add_argument("--audio-port", type=int, default=10186)
    parser.add_argument("--video", help="H.264 Annex-B clip")
    parser.add_argument("--audio", help="AAC clip (ADTS)")
    parser.add_argument("--raw-aac", action="store_true", help="send AAC without ADTS headers")
    parser.add_argument("--width", type=int, default=1080, help="reported screen width")
    parser.add_argument("--height", type=int, default=2340, help="reported screen height")
    parser.add_argument("--geometry-json", help="send this text as the screen-size message")
    parser.add_argument("--bad-geometry", action="append", default=[],
                        help="send this text as a screen-size message first (repeatable)")
    parser.add_argument("--fps", type=float, default=30.0)
    parser.add_argument("--frames", type=int, default=0, help="send at most this many frames")
    parser.add_argument("--audio-frames", type=int, default=0)
    parser.add_argument("--fast", action="store_true", help="send without real-time pacing")
    parser.add_argument("--rotate-at", type=int, help="send a second PPS before this frame")
    parser.add_argument("--rotations", type=int, default=1, help="PPS records sent there")
    parser.add_argument("--garbage-before", type=int, default=0, help="random bytes first")
    parser.add_argument("--garbage-every", type=int, default=0,
                        help="random bytes between records every N frames")
    parser.add_argument("--garbage-at", type=int, action="append", default=[],
                        help="random bytes before this frame (repeatable)")
    parser.add_argument("--garbage-bytes", type=int, default=64)
    parser.add_argument("--stall-at", type=int, help="stall in the middle of this frame")
    parser.add_argument("--stall-ms", type=int, default=1600)
    parser.add_argument("--second-phone", action="store_true",
                        help="connect a second phone after the handshake")
    parser.add_argument("--second-phone-delay", type=float, default=0.3)
    parser.add_argument("--no-audio-timestamps", action="store_true")
    parser.add_argument("--audio-reconnects", type=int, default=20,
                        help="open the sound connection again at most this many times when "
                             "the receiver closes it while the picture still goes out")
    parser.add_argument("--hold-ms", type=int, default=300,
                        help="keep the connections open this long after the last record")
    parser.add_argument("--hold-until-stdin-closes", action="store_true",
                        help="after the last record, keep the connections open until standard "
                             "input ends (instead of --hold-ms)")
    parser.add_argument("--step-stdin", action="store_true",
                        help="before every frame after the first, wait for a line on standard "
                             "input (the frames go out one at a time, as the other side asks)")
    parser.add_argument("--send-log", help="write 'frame monotonic_ns' per frame sent")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not args.video and not args.audio:
        parser.error("give --video, --audio or both")

    summary = {}
    sockets = []
    lock = threading.Lock()
    handshake_sent = threading.Event()
    picture_done = threading.Event()
    send_log = open(args.send_log, "w") if args.send_log else None

    def run_video():
        try:
            sock = send_video(args, summary, send_log, handshake_sent)
            with lock:
                sockets.append(sock)
        except OSError as error:
            summary["error"] = str(error)
        finally:
            handshake_sent.set()
            picture_done.set()

    def run_audio():
        # The audio connection is accepted only once the video connection
        # owns the cast, so the phone opens it after the video handshake,
        # however long reading the clip and connecting take (the video side
        # sets the event on every way out as well).
        if args.video:
            handshake_sent.wait()
            time.sleep(0.1)
        sock = send_audio(args, summary,
                          lambda: bool(args.video) and not picture_done.is_set())
        if sock is not None:
            with lock:
                sockets.append(sock)

    threads = []
    if args.video:
        threads.append(threading.Thread(target=run_video))
    if args.audio:
        threads.append(threading.Thread(target=run_audio))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if args.hold_until_stdin_closes:
        sys.stdin.read()
    else:
        time.sleep(args.hold_ms / 1000.0)
    for sock in sockets:
        sock.close()
    if send_log is not None:
        send_log.close()
    print(json.dumps(summary), flush=True)
    return 1 if "error" in summary else 0


if __name__ == "__main__":
    sys.exit(main())
