#!/usr/bin/env python3
"""Test sender for the AirPlay receiver: speaks the client side of the
protocol over loopback.

It queries "/info", pairs (pair-setup and pair-verify, or the PIN flow with
its own SRP-6a client), sets up a session with the test "ekey" format
(airplay/crypto/AudioKeyDecoder.h), answers the receiver's NTP timing
requests with a chosen clock offset, changes parameters, flushes and tears
down. The "mirror" scenario also streams: H.264 or H.265 clips (MP4 files
made by ffmpeg) as encrypted mirroring packets, and a tone as encrypted RTP
audio with loss, reordering, sequence wrap, sync packets and resends; its
"abuse" options send what a hostile peer would. Each scenario prints one
JSON object per line on standard output; errors end the program with a
non-zero status.

Only the Python standard library and python3-cryptography are used.
"""

import argparse
import hashlib
import json
import math
import os
import plistlib
import random
import select
import socket
import struct
import sys
import threading
import time

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import ed25519, x25519
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.keywrap import aes_key_wrap

TEST_EKEY_KEK = b"OzraTestEkeyKEK!"
TEST_EKEY_MARKER = b"OZTEKEY1"
NTP_EPOCH = 2208988800

SRP_N_2048 = int(
    "AC6BDB41324A9A9BF166DE5E1389582FAF72B6651987EE07FC3192943DB56050A37329CBB4A099ED8193E0757"
    "767A13DD52312AB4B03310DCD7F48A9DA04FD50E8083969EDB767B0CF6095179A163AB3661A05FBD5FAAAE82"
    "918A9962F0B93B855F97993EC975EEAA80D740ADBF4FF747359D041D5C33EA71D281E446B14773BCA97B43A2"
    "3FB801676BD207A436C6481F1D2B9078717461A5B9D32E688F87748544523B524B0D57D5EA77A2775D2ECFA0"
    "32CFBDBF52FB3786160279004E57AE6AF874E7303CE53299CCC041C7BC308D82A5698F3A8D0C38271AE35F8E"
    "9DBFBB694B5C803D89F7AE435DE236D525F54759B65E372FCD68EF20FA7111F9E4AFF73", 16)
SRP_G = 2


def emit(**fields):
    print(json.dumps(fields), flush=True)


def test_ekey(audio_key):
    """72-byte "ekey" of the test key format."""
    wrapped = aes_key_wrap(TEST_EKEY_KEK, audio_key)
    return TEST_EKEY_MARKER + wrapped + bytes(72 - 8 - len(wrapped))


class Rtsp:
    """One RTSP/1.0 connection to the receiver."""

    def __init__(self, port, host="127.0.0.1", timeout=10.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.cseq = 0
        self.buffer = b""

    def close(self):
        self.sock.close()

    def send_raw(self, data):
        self.sock.sendall(data)

    def request(self, method, url, body=b"", headers=None, protocol="RTSP/1.0",
                content_type=None, cseq=True, pieces=1, gap=0.0):
        """Sends the request (in `pieces` TCP segments `gap` seconds apart)
        and reads its answer."""
        lines = [f"{method} {url} {protocol}"]
        if cseq:
            self.cseq += 1
            lines.append(f"CSeq: {self.cseq}")
        for name, value in (headers or {}).items():
            lines.append(f"{name}: {value}")
        if content_type:
            lines.append(f"Content-Type: {content_type}")
        if body:
            lines.append(f"Content-Length: {len(body)}")
        data = ("\r\n".join(lines) + "\r\n\r\n").encode() + body
        if pieces > 1:
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        size = -(-len(data) // max(pieces, 1))
        for at in range(0, len(data), size):
            if at > 0:
                time.sleep(gap)
            self.sock.sendall(data[at:at + size])
        return self.read_response()

    def read_response(self):
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed before a response")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        parts = lines[0].split(" ", 2)
        status = int(parts[1])
        reason = parts[2] if len(parts) > 2 else ""
        headers = []
        for line in lines[1:]:
            name, _, value = line.partition(": ")
            headers.append((name, value))
        length = int(dict(headers).get("Content-Length", "0"))
        while len(self.buffer) < length:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed inside a body")
            self.buffer += chunk
        body, self.buffer = self.buffer[:length], self.buffer[length:]
        return {"status": status, "reason": reason, "headers": headers, "body": body}

    def closed_by_peer(self, wait=5.0):
        self.sock.settimeout(wait)
        try:
            return self.sock.recv(1) == b""
        except (ConnectionResetError, BrokenPipeError):
            return True
        except socket.timeout:
            return False


def plist_request(conn, method, url, payload, **kw):
    return conn.request(method, url, plistlib.dumps(payload, fmt=plistlib.FMT_BINARY),
                        content_type="application/x-apple-binary-plist", **kw)


def ctr_keystream_xor(key, iv, data, skip=0):
    cipher = Cipher(algorithms.AES(key), modes.CTR(iv)).encryptor()
    if skip:
        cipher.update(bytes(skip))
    return cipher.update(data)


def raw_public(key):
    return key.public_key().public_bytes(serialization.Encoding.Raw,
                                         serialization.PublicFormat.Raw)


def pair_verify(conn, signer, tamper=False):
    """Both pair-verify steps; returns (shared secret, closed after step 2)."""
    own = x25519.X25519PrivateKey.generate()
    own_pub = raw_public(own)
    signer_pub = raw_public(signer)
    r1 = conn.request("POST", "/pair-verify", b"\x01\x00\x00\x00" + own_pub + signer_pub,
                      content_type="application/octet-stream")
    if r1["status"] != 200 or len(r1["body"]) != 96:
        return None, False, r1
    server_pub = r1["body"][:32]
    secret = own.exchange(x25519.X25519PublicKey.from_public_bytes(server_pub))
    key = hashlib.sha512(b"Pair-Verify-AES-Key" + secret).digest()[:16]
    iv = hashlib.sha512(b"Pair-Verify-AES-IV" + secret).digest()[:16]
    server_sig = ctr_keystream_xor(key, iv, r1["body"][32:])
    emit(step="verify1", server_signature_ok=verify_server_signature(
        conn.server_pk, server_sig, server_pub + own_pub))
    signature = bytearray(signer.sign(own_pub + server_pub))
    if tamper:
        signature[5] ^= 0x40
    encrypted = ctr_keystream_xor(key, iv, bytes(signature), skip=64)
    r2 = conn.request("POST", "/pair-verify", b"\x00\x00\x00\x00" + encrypted,
                      content_type="application/octet-stream")
    return secret, r2, r1


def verify_server_signature(server_pk, signature, message):
    if server_pk is None:
        return None
    try:
        ed25519.Ed25519PublicKey.from_public_bytes(server_pk).verify(signature, message)
        return True
    except Exception:  # noqa: BLE001 - any failure means "not valid"
        return False


def pair_setup(conn):
    r = conn.request("POST", "/pair-setup", os.urandom(32),
                     content_type="application/octet-stream")
    conn.server_pk = r["body"] if len(r["body"]) == 32 else None
    return r


# --- SRP-6a client (RFC 5054 padding, SHA-1, K = H(S|0000) | H(S|0001)) ---

def _h(*parts):
    digest = hashlib.sha1()
    for part in parts:
        digest.update(part)
    return digest.digest()


def _bytes(value, length=None):
    if length is None:
        length = max(1, (value.bit_length() + 7) // 8)
    return value.to_bytes(length, "big")


def srp_client(user, password, salt, B_bytes, N=SRP_N_2048, g=SRP_G):
    n_len = (N.bit_length() + 7) // 8
    B = int.from_bytes(B_bytes, "big")
    if B % N == 0:
        raise ValueError("bad B")
    a = int.from_bytes(os.urandom(32), "big")
    A = pow(g, a, N)
    k = int.from_bytes(_h(_bytes(N), _bytes(g, n_len)), "big")
    u = int.from_bytes(_h(_bytes(A, n_len), _bytes(B, n_len)), "big")
    x = int.from_bytes(_h(salt, _h(user.encode() + b":" + password.encode())), "big")
    S = pow((B - k * pow(g, x, N)) % N, a + u * x, N)
    s_bytes = _bytes(S)
    K = _h(s_bytes, b"\x00\x00\x00\x00") + _h(s_bytes, b"\x00\x00\x00\x01")
    hn = _h(_bytes(N))
    hg = _h(_bytes(g))
    hxor = bytes(p ^ q for p, q in zip(hn, hg))
    M = _h(hxor, _h(user.encode()), salt, _bytes(A), _bytes(B), K)
    HAMK = _h(_bytes(A), M, K)
    return _bytes(A), M, HAMK, K


def pin_pairing(conn, pin, user="AA:BB:CC:DD:EE:FF", wrong_pin=False, pin_file=None):
    """The PIN flow; returns the signing key the receiver now knows, or None.

    With pin_file the PIN is read from that file after "/pair-pin-start"
    (the receiver's host writes what it shows there)."""
    conn.request("POST", "/pair-pin-start", cseq=True)
    if pin_file:
        with open(pin_file, encoding="ascii") as shown:
            pin = shown.read().strip()
    r1 = plist_request(conn, "POST", "/pair-setup-pin", {"method": "pin", "user": user})
    if r1["status"] != 200:
        emit(step="pin1", status=r1["status"])
        return None
    answer = plistlib.loads(r1["body"])
    salt, B = answer["salt"], answer["pk"]
    emit(step="pin1", status=200, salt_len=len(salt), pk_len=len(B))
    password = pin if not wrong_pin else "%04d" % ((int(pin) + 1) % 10000)
    A, M, HAMK, K = srp_client(user, password, salt, B)
    r2 = plist_request(conn, "POST", "/pair-setup-pin", {"pk": A, "proof": M})
    if r2["status"] != 200:
        emit(step="pin2", status=r2["status"], reason=r2["reason"])
        return None
    server_proof = plistlib.loads(r2["body"])["proof"]
    emit(step="pin2", status=200, hamk_ok=server_proof == HAMK)
    key = hashlib.sha512(b"Pair-Setup-AES-Key" + K).digest()[:16]
    iv = bytearray(hashlib.sha512(b"Pair-Setup-AES-IV" + K).digest()[:16])
    iv[15] = (iv[15] + 1) & 0xFF
    signer = ed25519.Ed25519PrivateKey.generate()
    sealed = AESGCM(key).encrypt(bytes(iv), raw_public(signer), None)
    r3 = plist_request(conn, "POST", "/pair-setup-pin",
                       {"epk": sealed[:32], "authTag": sealed[32:]})
    if r3["status"] != 200:
        emit(step="pin3", status=r3["status"])
        return None
    reply = plistlib.loads(r3["body"])
    iv[15] = (iv[15] + 1) & 0xFF
    server_pk = AESGCM(key).decrypt(bytes(iv), reply["epk"] + reply["authTag"], None)
    conn.server_pk = server_pk
    emit(step="pin3", status=200, server_pk_len=len(server_pk))
    return signer


class NtpPeer(threading.Thread):
    """Answers the receiver's timing requests as a clock `offset_ns` ahead."""

    def __init__(self, offset_ns, mode_ntp=True):
        super().__init__(daemon=True)
        self.offset_ns = offset_ns
        self.epoch = NTP_EPOCH if mode_ntp else 0
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("0.0.0.0", 0))
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.answered = 0
        self.stopping = False
        self.answered_event = threading.Event()

    def wire(self, ns):
        seconds, rest = divmod(ns, 1_000_000_000)
        return struct.pack(">II", (seconds + self.epoch) & 0xFFFFFFFF, (rest << 32) // 1_000_000_000)

    def run(self):
        while not self.stopping:
            try:
                data, source = self.sock.recvfrom(128)
            except socket.timeout:
                continue
            except OSError:
                return
            received = time.time_ns() + self.offset_ns
            if len(data) < 32:
                continue
            reply = bytearray(32)
            reply[0], reply[1], reply[2:4] = 0x80, 0xD3, b"\x00\x07"
            reply[8:16] = data[24:32]
            reply[16:24] = self.wire(received)
            reply[24:32] = self.wire(time.time_ns() + self.offset_ns)
            self.sock.sendto(bytes(reply), source)
            self.answered += 1
            self.answered_event.set()

    def stop(self):
        self.stopping = True
        self.join(2)
        self.sock.close()


def info_types(value):
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, int):
        return "int"
    if isinstance(value, float):
        return "real"
    if isinstance(value, str):
        return "string"
    if isinstance(value, bytes):
        return "data"
    if isinstance(value, list):
        return [info_types(v) for v in value]
    if isinstance(value, dict):
        return {k: info_types(v) for k, v in value.items()}
    return "other"


def query_info(args):
    """Connects and asks GET "/info" (in --pieces segments); returns the
    connection, the answer and the milliseconds from the connect to the
    answer. No answer within the socket time-out ends the program."""
    start = time.monotonic()
    try:
        conn = Rtsp(args.port, args.host)
        r = conn.request("GET", "/info", pieces=args.pieces, gap=args.piece_gap_ms / 1000.0)
    except socket.timeout:
        emit(step="info", status=None, ms=int((time.monotonic() - start) * 1000))
        raise SystemExit("no answer to GET /info")
    return conn, r, int((time.monotonic() - start) * 1000)


def scenario_info(args):
    conn, r, ms = query_info(args)
    info = plistlib.loads(r["body"])
    emit(step="info", status=r["status"], ms=ms, keys=list(info.keys()),
         types=info_types(info), headers=r["headers"],
         display=info["displays"][0], pk=info["pk"].hex(), deviceID=info["deviceID"],
         txtAirPlay=info["txtAirPlay"].decode("latin-1"), features=info["features"],
         name=info["name"], latencies=info["audioLatencies"])
    if args.hold:
        # Keeps the connection until standard input closes.
        sys.stdin.read()
        r = conn.request("GET", "/info")
        emit(step="info-again", status=r["status"])
    conn.close()


def scenario_second_client(args):
    first = Rtsp(args.port)
    r = first.request("GET", "/info")
    emit(step="first", status=r["status"])
    second = Rtsp(args.port)
    r = second.request("GET", "/info")
    emit(step="second", status=r["status"], reason=r["reason"], headers=r["headers"],
         body_len=len(r["body"]))
    try:
        r = first.request("OPTIONS", "*")
        emit(step="first-again", status=r["status"], headers=r["headers"])
    except (ConnectionError, OSError):
        emit(step="first-again", status=None, closed=True)
    first.close()
    second.close()


def scenario_pair(args):
    conn = Rtsp(args.port)
    conn.server_pk = None
    r = pair_setup(conn)
    emit(step="setup", status=r["status"], pk_len=len(r["body"]))
    signer = ed25519.Ed25519PrivateKey.generate()
    secret, r2, _ = pair_verify(conn, signer, tamper=args.tamper)
    emit(step="verify2", status=r2["status"] if r2 else None,
         closed=conn.closed_by_peer(2.0 if args.tamper else 0.3))
    conn.close()


def scenario_pin(args):
    conn = Rtsp(args.port)
    conn.server_pk = None
    signer = pin_pairing(conn, args.pin, wrong_pin=args.wrong_pin, pin_file=args.pin_file)
    if signer is None:
        emit(step="pin", ok=False)
        return
    secret, r2, _ = pair_verify(conn, signer)
    emit(step="verify2", status=r2["status"], closed=conn.closed_by_peer(0.3))
    emit(step="pin", ok=True)
    conn.close()


def scenario_session(args):
    ntp = NtpPeer(args.offset_ns)
    ntp.start()
    conn = Rtsp(args.port)
    conn.server_pk = None
    pair_setup(conn)
    signer = ed25519.Ed25519PrivateKey.generate()
    secret, r2, _ = pair_verify(conn, signer)
    emit(step="paired", status=r2["status"])
    audio_key = os.urandom(16)
    ekey = test_ekey(audio_key)[: args.ekey_len] if args.ekey_len else test_ekey(audio_key)
    eiv = os.urandom(args.eiv_len)
    setup = {"eiv": eiv, "ekey": ekey, "deviceID": "AA:BB:CC:DD:EE:FF", "model": "iPhone14,2",
             "name": "Test Sender", "timingProtocol": "NTP", "timingPort": ntp.port}
    r = plist_request(conn, "SETUP", "rtsp://127.0.0.1/1", setup,
                      headers={"User-Agent": "AirPlay/550.10", "DACP-ID": "ABCDEF",
                               "Active-Remote": "1234"})
    answer = plistlib.loads(r["body"]) if r["body"] else {}
    emit(step="setup-keys", status=r["status"], answer=answer, body_len=len(r["body"]))
    timing_port = answer.get("timingPort")
    if not r["body"]:
        emit(step="refused", closed=conn.closed_by_peer(2.0))
        ntp.stop()
        return
    if not ntp.answered_event.wait(10):
        raise SystemExit("no timing request from the receiver")
    streams = {"streams": [{"type": 110, "streamConnectionID": 1234567890123},
                           {"type": 96, "ct": 8, "spf": 480, "controlPort": 0,
                            "audioFormat": 0x1000000}]}
    r = plist_request(conn, "SETUP", "rtsp://127.0.0.1/1", streams)
    answer = plistlib.loads(r["body"])
    emit(step="setup-streams", status=r["status"], answer=answer)
    mirror_port = next(s["dataPort"] for s in answer["streams"] if s["type"] == 110)
    # The mirroring listener takes the connection.
    with socket.create_connection(("127.0.0.1", mirror_port), timeout=5):
        pass
    r = conn.request("RECORD", "rtsp://127.0.0.1/1")
    emit(step="record", status=r["status"], headers=r["headers"])
    r = conn.request("GET_PARAMETER", "rtsp://127.0.0.1/1", b"volume\r\n",
                     content_type="text/parameters")
    emit(step="get_parameter", status=r["status"], body=r["body"].decode())
    r = conn.request("SET_PARAMETER", "rtsp://127.0.0.1/1", b"volume: -11.5\r\n",
                     content_type="text/parameters")
    emit(step="set_parameter", status=r["status"])
    r = conn.request("SET_PARAMETER", "rtsp://127.0.0.1/1", b"progress: 1/2/3\r\n",
                     content_type="text/parameters")
    r = conn.request("FLUSH", "rtsp://127.0.0.1/1", headers={"RTP-Info": "seq=100;rtptime=5"})
    emit(step="flush", status=r["status"])
    r = plist_request(conn, "TEARDOWN", "rtsp://127.0.0.1/1", {"streams": [{"type": 96}]})
    emit(step="teardown-audio", status=r["status"], headers=r["headers"])
    r = conn.request("TEARDOWN", "rtsp://127.0.0.1/1")
    emit(step="teardown", status=r["status"], headers=r["headers"])
    emit(step="ntp", answered=ntp.answered, timing_port=timing_port)
    conn.close()
    ntp.stop()


# --- Streams -----------------------------------------------------------------

def mp4_boxes(data, start, end):
    """(type, content start, box end) of the boxes in data[start:end]."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        elif size == 0:
            size = end - at
        if size < header or at + size > end:
            raise ValueError("bad MP4 box")
        yield kind.decode("latin-1"), at + header, at + size
        at += size


def mp4_find(data, start, end, path):
    for kind, content, box_end in mp4_boxes(data, start, end):
        if kind == path[0]:
            if len(path) == 1:
                return content, box_end
            return mp4_find(data, content, box_end, path[1:])
    raise ValueError("no %s box" % "/".join(path))


class Clip:
    """The first video track of an MP4 file: its codec record, size and the
    length-prefixed samples in decode order."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        moov = mp4_find(data, 0, len(data), ["moov"])
        stbl = None
        for kind, content, box_end in mp4_boxes(data, *moov):
            if kind != "trak":
                continue
            mdia = mp4_find(data, content, box_end, ["mdia"])
            hdlr = mp4_find(data, mdia[0], mdia[1], ["hdlr"])
            if data[hdlr[0] + 8:hdlr[0] + 12] == b"vide":
                stbl = mp4_find(data, mdia[0], mdia[1], ["minf", "stbl"])
                break
        if stbl is None:
            raise ValueError("no video track")
        stsd = mp4_find(data, stbl[0], stbl[1], ["stsd"])
        entry_at = stsd[0] + 8
        entry_size, entry_kind = struct.unpack(">I4s", data[entry_at:entry_at + 8])
        entry = bytearray(data[entry_at:entry_at + entry_size])
        self.width, self.height = struct.unpack(">HH", entry[32:36])
        kind = entry_kind.decode()
        if kind in ("hvc1", "hev1"):
            self.h265 = True
            entry[4:8] = b"hvc1"
            self.config = bytes(entry)
        elif kind == "avc1":
            self.h265 = False
            avcc = mp4_find(bytes(entry), 86, len(entry), ["avcC"])
            self.config = bytes(entry[avcc[0]:avcc[1]])
        else:
            raise ValueError("unsupported sample entry " + kind)
        stsz = mp4_find(data, stbl[0], stbl[1], ["stsz"])[0]
        fixed, count = struct.unpack(">II", data[stsz + 4:stsz + 12])
        sizes = [fixed] * count if fixed else list(
            struct.unpack(">%dI" % count, data[stsz + 12:stsz + 12 + 4 * count]))
        try:
            stco = mp4_find(data, stbl[0], stbl[1], ["stco"])[0]
            n = struct.unpack(">I", data[stco + 4:stco + 8])[0]
            offsets = list(struct.unpack(">%dI" % n, data[stco + 8:stco + 8 + 4 * n]))
        except ValueError:
            co64 = mp4_find(data, stbl[0], stbl[1], ["co64"])[0]
            n = struct.unpack(">I", data[co64 + 4:co64 + 8])[0]
            offsets = list(struct.unpack(">%dQ" % n, data[co64 + 8:co64 + 8 + 8 * n]))
        stsc = mp4_find(data, stbl[0], stbl[1], ["stsc"])[0]
        n = struct.unpack(">I", data[stsc + 4:stsc + 8])[0]
        runs = [struct.unpack(">III", data[stsc + 8 + 12 * i:stsc + 20 + 12 * i])
                for i in range(n)]
        self.samples = []
        sample = 0
        for chunk in range(len(offsets)):
            per_chunk = [r[1] for r in runs if r[0] <= chunk + 1][-1]
            at = offsets[chunk]
            for _ in range(per_chunk):
                if sample >= len(sizes):
                    break
                self.samples.append(data[at:at + sizes[sample]])
                at += sizes[sample]
                sample += 1


def ntp_form(ns, epoch=0):
    seconds, rest = divmod(ns, 1_000_000_000)
    return (((seconds + epoch) & 0xFFFFFFFF) << 32) | ((rest << 32) // 1_000_000_000)


def mirror_header(size, kind, ts, mark=0, width=0.0, height=0.0):
    header = bytearray(128)
    struct.pack_into("<IBBBBQ", header, 0, size, kind, 0, mark, 0, ts)
    if kind == 1:
        struct.pack_into("<ff", header, 16, width, height)
        struct.pack_into("<ff", header, 40, width, height)
        struct.pack_into("<ff", header, 56, width, height)
    return bytes(header)


class MirrorSender:
    """One mirroring connection: codec packets in the clear, access units
    encrypted with one AES-CTR keystream that runs on across packets."""

    def __init__(self, port, key, stream_id, offset_ns, host="127.0.0.1", source=None):
        stream_key = hashlib.sha512(b"AirPlayStreamKey%d" % stream_id + key).digest()[:16]
        stream_iv = hashlib.sha512(b"AirPlayStreamIV%d" % stream_id + key).digest()[:16]
        self.cipher = Cipher(algorithms.AES(stream_key), modes.CTR(stream_iv)).encryptor()
        self.offset_ns = offset_ns
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if source:
            self.sock.bind((source, 0))
        self.sock.settimeout(10)
        self.sock.connect((host, port))
        self.frames = 0
        self.bytes = 0
        self.closed = False

    def now(self):
        return ntp_form(time.time_ns() + self.offset_ns)

    def send(self, data):
        if self.closed:
            return
        try:
            self.sock.sendall(data)
            self.bytes += len(data)
        except (BrokenPipeError, ConnectionResetError):
            # The receiver dropped the stream (a refused or closed cast).
            self.closed = True

    def send_clip(self, clip, fps, split=None):
        ts = self.now()
        self.send(mirror_header(len(clip.config), 1, ts, 0x16, float(clip.width),
                                float(clip.height)) + clip.config)
        start = time.monotonic()
        for i, sample in enumerate(clip.samples):
            if i > 0:
                ts = self.now()
            packet = mirror_header(len(sample), 0, ts) + self.cipher.update(sample)
            if split:
                # Odd write sizes: the receiver reads headers and payloads
                # in chunks.
                for at in range(0, len(packet), split):
                    self.send(packet[at:at + split])
            else:
                self.send(packet)
            self.frames += 1
            delay = start + (i + 1) / fps - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def heartbeat(self):
        self.send(mirror_header(0, 2, self.now()))

    def closed_by_peer(self, wait):
        if self.closed:
            return True
        self.sock.settimeout(wait)
        try:
            self.closed = self.sock.recv(1) == b""
        except (ConnectionResetError, BrokenPipeError):
            self.closed = True
        except socket.timeout:
            pass
        return self.closed

    def reset(self):
        # SO_LINGER with a zero time: the close sends a reset, as a sender
        # whose network went away would be seen.
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()
        self.closed = True

    def close(self):
        self.sock.close()


class AudioSender(threading.Thread):
    """RTP audio: a stereo tone in 480-frame packets (16-bit PCM for the
    receiver's "pcm16" stand-in decoder, the AAC-ELD frames of a file, or
    silent AAC-ELD frames), each
    encrypted with AES-128-CBC from the IV (a tail under 16 bytes as is).
    Sync packets go every second on the control socket; lost packets are
    sent again when the receiver asks for them."""

    def __init__(self, key, iv, data_port, control_port, args, host="127.0.0.1"):
        super().__init__(daemon=True)
        self.key, self.iv = key, iv
        self.data_addr = (host, data_port)
        self.control_addr = (host, control_port)
        self.args = args
        self.data = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.data.bind(("0.0.0.0", 0))
        self.control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.control.bind(("0.0.0.0", 0))
        self.control_port = self.control.getsockname()[1]
        self.sent = 0
        self.dropped = 0
        self.reordered = 0
        self.resent = 0
        self.resend_requests = 0
        self.syncs = 0
        self.foreign = 0
        self.first_sequence = args.start_seq & 0xFFFF
        self.last_sequence = None
        self.kept = {}
        self.stopping = False

    def eld_frames(self):
        """The frames of an --eld-frames file (2-byte big-endian length, then
        the frame), without the first and last 10: the encoder's start and
        flush, so that the loop stays at the tone's level."""
        if not hasattr(self, "_eld"):
            with open(self.args.eld_frames, "rb") as f:
                data = f.read()
            frames, at = [], 0
            while at + 2 <= len(data):
                n = struct.unpack(">H", data[at:at + 2])[0]
                frames.append(data[at + 2:at + 2 + n])
                at += 2 + n
            self._eld = frames[10:-10] if len(frames) > 40 else frames
        return self._eld

    def payload(self, index):
        if self.args.audio_payload == "eld-silence":
            return bytes(24)
        if self.args.audio_payload == "eld-file":
            frames = self.eld_frames()
            return frames[index % len(frames)]
        frames = []
        for n in range(480):
            t = (index * 480 + n) / 44100.0
            v = int(12000 * math.sin(2 * math.pi * self.args.tone_hz * t))
            frames.append(struct.pack("<hh", v, v))
        return b"".join(frames)

    def encrypt(self, payload):
        whole = len(payload) // 16 * 16
        sealed = b""
        if whole:
            enc = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).encryptor()
            sealed = enc.update(payload[:whole]) + enc.finalize()
        return sealed + payload[whole:]

    def packet(self, sequence, timestamp, index):
        return struct.pack(">BBHII", 0x80, 0x60, sequence, timestamp, 0x1234) + \
            self.encrypt(self.payload(index))

    def sync(self, timestamp):
        wire = ntp_form(time.time_ns() + self.args.offset_ns, NTP_EPOCH)
        self.control.sendto(struct.pack(">BBHIQI", 0x80, 0xD4, 7, timestamp, wire, timestamp),
                            self.control_addr)
        self.syncs += 1

    def answer_resends(self):
        while select.select([self.control], [], [], 0)[0]:
            request, _ = self.control.recvfrom(64)
            if len(request) < 8 or request[1] != 0xD5:
                continue
            self.resend_requests += 1
            first, count = struct.unpack(">HH", request[4:8])
            for k in range(count):
                sequence = (first + k) & 0xFFFF
                if sequence in self.kept:
                    self.control.sendto(struct.pack(">BBH", 0x80, 0xD6, 1) + self.kept[sequence],
                                        self.control_addr)
                    self.resent += 1

    def run(self):
        rng = random.Random(self.args.seed)
        count = int(self.args.audio_seconds * 44100 / 480)
        timestamp = 0x7FFFF000
        start = time.monotonic()
        held = None
        foreign = None
        if self.args.foreign_host:
            foreign = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            foreign.bind((self.args.foreign_host, 0))
        self.sync(timestamp)
        for index in range(count):
            if self.stopping:
                break
            sequence = (self.first_sequence + index) & 0xFFFF
            ts = (timestamp + index * 480) & 0xFFFFFFFF
            if index % 92 == 0 and index > 0:
                self.sync(ts)
            packet = self.packet(sequence, ts, index)
            self.kept[sequence] = packet
            if len(self.kept) > 512:
                self.kept.pop(next(iter(self.kept)))
            self.last_sequence = sequence
            if foreign is not None and index % 10 == 5:
                # A third host sends well-formed packets with a wrong tone.
                foreign.sendto(struct.pack(">BBHII", 0x80, 0x60, sequence, ts, 1) + bytes(1920),
                               self.data_addr)
                foreign.sendto(b"\x80\xd4garbage", self.control_addr)
                self.foreign += 2
            if self.args.garbage and index % 25 == 3:
                # Too short to be RTP, and well-formed packets far behind
                # the stream with random payloads.
                stale = (sequence - 1000) & 0xFFFF
                for junk in (b"", b"\x80", bytes(11),
                             struct.pack(">BBHII", 0x80, 0x60, stale, ts, 0x1234) +
                             os.urandom(rng.randrange(1, 3000))):
                    self.data.sendto(junk, self.data_addr)
                for junk in (b"\x80", b"\x80\xd4" + os.urandom(10), b"\x80\xd6\x00",
                             b"\x80\x7f" + os.urandom(30)):
                    self.control.sendto(junk, self.control_addr)
            if index > 0 and rng.random() < self.args.loss:
                self.dropped += 1
            elif held is None and rng.random() < self.args.reorder:
                held = packet
                self.reordered += 1
            else:
                self.data.sendto(packet, self.data_addr)
                self.sent += 1
                if held is not None:
                    self.data.sendto(held, self.data_addr)
                    self.sent += 1
                    held = None
            self.answer_resends()
            delay = start + (index + 1) * 480 / 44100.0 - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        if held is not None:
            self.data.sendto(held, self.data_addr)
            self.sent += 1
        end = time.monotonic() + 0.5
        while time.monotonic() < end and not self.stopping:
            self.answer_resends()
            time.sleep(0.01)

    def summary(self):
        return dict(sent=self.sent, dropped=self.dropped, reordered=self.reordered,
                    resent=self.resent, resend_requests=self.resend_requests, syncs=self.syncs,
                    foreign=self.foreign, first_sequence=self.first_sequence,
                    last_sequence=self.last_sequence)

    def close(self):
        self.stopping = True
        self.join(5)
        self.data.close()
        self.control.close()


def connect_session(args, ntp):
    """Pairs and sets up the keys; returns (connection, receiver audio key,
    eiv, SETUP answer) or None when the receiver refused the client."""
    if args.info_first:
        # As a phone does: the receiver's "/info" on the connection that
        # then pairs and sets up.
        conn, r, ms = query_info(args)
        emit(step="info", status=r["status"], ms=ms)
    else:
        conn = Rtsp(args.port, args.host)
    conn.server_pk = None
    pair_setup(conn)
    signer = ed25519.Ed25519PrivateKey.generate()
    secret, r2, _ = pair_verify(conn, signer)
    emit(step="paired", status=r2["status"])
    audio_key = os.urandom(16)
    eiv = os.urandom(16)
    setup = {"eiv": eiv, "ekey": test_ekey(audio_key), "deviceID": "AA:BB:CC:DD:EE:FF",
             "model": args.model, "name": "Test Sender", "timingProtocol": "NTP",
             "timingPort": ntp.port}
    r = plist_request(conn, "SETUP", "rtsp://%s/1" % args.host, setup,
                      headers={"User-Agent": "AirPlay/550.10"})
    answer = plistlib.loads(r["body"]) if r["body"] else {}
    emit(step="setup-keys", status=r["status"], body_len=len(r["body"]))
    if not r["body"]:
        emit(step="refused", closed=conn.closed_by_peer(3.0))
        return None
    # The receiver binds the audio key to the pairing: SHA-512 of key and
    # the pair-verify secret.
    key = hashlib.sha512(audio_key + secret).digest()[:16]
    return conn, key, eiv, answer


def scenario_mirror(args):
    ntp = NtpPeer(args.offset_ns)
    ntp.start()
    session = connect_session(args, ntp)
    if session is None:
        ntp.stop()
        return
    conn, key, eiv, _ = session
    if not ntp.answered_event.wait(10):
        raise SystemExit("no timing request from the receiver")
    audio = None
    if args.audio_seconds > 0:
        audio = AudioSender(key, eiv, 0, 0, args, args.host)
    stream_id = 987654321012345
    streams = [{"type": 110, "streamConnectionID": stream_id}]
    if audio is not None:
        streams.append({"type": 96, "ct": 8, "spf": 480, "audioFormat": 0x1000000,
                        "controlPort": 0 if args.no_resend else audio.control_port})
    r = plist_request(conn, "SETUP", "rtsp://%s/1" % args.host, {"streams": streams})
    answer = plistlib.loads(r["body"])
    ports = {s["type"]: s for s in answer["streams"]}
    emit(step="setup-streams", status=r["status"], mirror_port=ports[110]["dataPort"],
         audio_ports=[ports[96]["dataPort"], ports[96]["controlPort"]] if 96 in ports else [])
    r = conn.request("RECORD", "rtsp://%s/1" % args.host)
    emit(step="record", status=r["status"])
    if audio is not None:
        audio.data_addr = (args.host, ports[96]["dataPort"])
        audio.control_addr = (args.host, ports[96]["controlPort"])
        audio.start()
    mirror_port = ports[110]["dataPort"]
    abuse(args, mirror_port)
    mirror = MirrorSender(mirror_port, key, stream_id, args.offset_ns, args.host)
    for path in args.clip:
        clip = Clip(path)
        mirror.send_clip(clip, args.fps, args.split)
        emit(step="clip", path=path, h265=clip.h265, frames=len(clip.samples),
             width=clip.width, height=clip.height)
    if args.metadata:
        body = dmap_listing({"minm": "Test Title", "asar": "Test Artist"})
        r = conn.request("SET_PARAMETER", "rtsp://%s/1" % args.host, body,
                         content_type="application/x-dmap-tagged")
        emit(step="metadata", status=r["status"])
    if audio is not None:
        audio.join()
        emit(step="audio", **audio.summary())
    emit(step="mirror", frames=mirror.frames, bytes=mirror.bytes, closed=mirror.closed)
    if args.cut_payload:
        mirror = cut_and_mirror_again(args, conn, key, mirror, mirror_port)
    if args.reset_mirror:
        mirror.reset()
        emit(step="reset")
    if args.hold_until:
        # Until the file appears; heartbeats keep the stream alive.
        emit(step="holding")
        while not os.path.exists(args.hold_until):
            if not mirror.closed:  # after --reset-mirror only the session is held
                mirror.heartbeat()
            if args.wait_close > 0 and mirror.closed_by_peer(0.2):
                emit(step="dropped-by-receiver", closed=True)
                break
            time.sleep(0.2)
    if args.wait_close > 0:
        emit(step="dropped-by-receiver", closed=mirror.closed_by_peer(args.wait_close))
    if not args.no_teardown:
        try:
            r = conn.request("TEARDOWN", "rtsp://%s/1" % args.host)
            emit(step="teardown", status=r["status"])
        except (ConnectionError, OSError):
            emit(step="teardown", status=None)
    mirror.close()
    if audio is not None:
        audio.close()
    conn.close()
    ntp.stop()
    emit(step="done")


def cut_and_mirror_again(args, conn, key, mirror, mirror_port):
    """Ends the mirroring connection inside a payload, connects to the
    mirroring port again at once (reported: refused or taken), and, with
    --again-after, sets the stream up again on the same session once that
    file exists and mirrors the --again-clip clips."""
    mirror.send(mirror_header(4096, 0, mirror.now()) + bytes(1000))
    mirror.close()
    emit(step="cut", sent_of_payload=1000, payload=4096)
    start = time.monotonic()
    # As a sender would: connect and send the first packet's header at once.
    # A connection the kernel took while the listener was still open is
    # reset when the listener closes; should that reset be lost on the way,
    # the header (sent again by TCP until answered) draws another.
    outcome, heard = "open", ""
    try:
        probe = socket.create_connection((args.host, mirror_port), timeout=5)
        heard = MirrorSenderProbe(probe).heard(mirror_header(0, 2, mirror.now()), 5.0)
        outcome = "dropped" if heard else "open"
    except ConnectionRefusedError:
        outcome, heard = "refused", "refused"
    except ConnectionResetError:
        # Reset before the connect call returned.
        outcome, heard = "dropped", "reset"
    except OSError as error:
        outcome, heard = "failed", str(error)
    emit(step="reconnect", outcome=outcome, heard=heard,
         ms=int((time.monotonic() - start) * 1000))
    if not args.again_after:
        return mirror
    deadline = time.monotonic() + 60
    while not os.path.exists(args.again_after):
        if time.monotonic() > deadline:
            raise SystemExit("the go-ahead file never appeared")
        time.sleep(0.05)
    stream_id = 123123123123
    r = plist_request(conn, "SETUP", "rtsp://%s/1" % args.host,
                      {"streams": [{"type": 110, "streamConnectionID": stream_id}]})
    answer = plistlib.loads(r["body"])
    port = next(s["dataPort"] for s in answer["streams"] if s["type"] == 110)
    emit(step="setup-again", status=r["status"], mirror_port=port)
    again = MirrorSender(port, key, stream_id, args.offset_ns, args.host)
    for path in args.again_clip:
        again.send_clip(Clip(path), args.fps, args.split)
    emit(step="mirror-again", frames=again.frames, closed=again.closed)
    return again


def dmap_listing(items):
    body = b"".join(tag.encode() + struct.pack(">I", len(v.encode())) + v.encode()
                    for tag, v in items.items())
    return b"mlit" + struct.pack(">I", len(body)) + body


def abuse(args, port):
    """What a hostile peer sends to the mirroring port before the real
    stream; each is reported with whether the receiver closed it."""
    if args.abuse_foreign:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((args.abuse_foreign, 0))
        s.settimeout(5)
        s.connect((args.host, port))
        emit(step="abuse-foreign", closed=MirrorSenderProbe(s).closed(5.0))
    if args.abuse_truncated:
        s = socket.create_connection((args.host, port), timeout=5)
        s.sendall(bytes(50))
        s.close()
        emit(step="abuse-truncated")
    if args.abuse_oversized:
        s = socket.create_connection((args.host, port), timeout=5)
        s.sendall(mirror_header(0x7FFFFFFF, 0, 0))
        emit(step="abuse-oversized", closed=MirrorSenderProbe(s).closed(5.0))
    if args.abuse_silent:
        s = socket.create_connection((args.host, port), timeout=5)
        emit(step="abuse-silent", closed=MirrorSenderProbe(s).closed(15.0))


class MirrorSenderProbe:
    def __init__(self, sock):
        self.sock = sock

    def heard(self, first_bytes, wait):
        """Sends `first_bytes` and waits up to `wait` seconds for the end of
        the connection: "reset", "closed", "broken pipe", or "" when it
        stayed open."""
        self.sock.settimeout(wait)
        try:
            self.sock.sendall(first_bytes)
            return "closed" if self.sock.recv(1) == b"" else ""
        except ConnectionResetError:
            return "reset"
        except BrokenPipeError:
            return "broken pipe"
        except socket.timeout:
            return ""
        finally:
            self.sock.close()

    def closed(self, wait):
        self.sock.settimeout(wait)
        try:
            closed = self.sock.recv(1) == b""
        except (ConnectionResetError, BrokenPipeError):
            closed = True
        except socket.timeout:
            closed = False
        self.sock.close()
        return closed


def scenario_raw(args):
    """Sends raw bytes (hex) and reports the answer or the close."""
    conn = Rtsp(args.port)
    conn.send_raw(bytes.fromhex(args.hex))
    try:
        r = conn.read_response()
        emit(step="raw", status=r["status"], closed=False)
    except (ConnectionError, socket.timeout):
        emit(step="raw", status=None, closed=True)
    conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("scenario", choices=["info", "second-client", "pair", "pin", "session",
                                             "raw", "mirror"])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--model", default="iPhone14,2")
    parser.add_argument("--clip", action="append", default=[],
                        help="MP4 file made by ffmpeg (H.264, or H.265 with -tag:v hvc1)")
    parser.add_argument("--fps", type=float, default=30.0)
    parser.add_argument("--split", type=int, default=0,
                        help="write mirroring packets in chunks of this many bytes")
    parser.add_argument("--audio-seconds", type=float, default=0.0)
    parser.add_argument("--audio-payload", choices=["pcm16", "eld-silence", "eld-file"],
                        default="pcm16")
    parser.add_argument("--eld-frames", help="AAC-ELD frames for --audio-payload eld-file "
                        "(airplay/tests/data/tone-1k-eld.frames)")
    parser.add_argument("--tone-hz", type=float, default=1000.0)
    parser.add_argument("--loss", type=float, default=0.0, help="share of audio packets lost")
    parser.add_argument("--reorder", type=float, default=0.0,
                        help="share of audio packets sent after their successor")
    parser.add_argument("--start-seq", type=int, default=65500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-resend", action="store_true",
                        help="announce no control port: the receiver asks for nothing")
    parser.add_argument("--garbage", action="store_true", help="garbage datagrams too")
    parser.add_argument("--foreign-host", default="",
                        help="also send audio datagrams from this local address")
    parser.add_argument("--abuse-foreign", default="",
                        help="first connect to the mirroring port from this local address")
    parser.add_argument("--abuse-truncated", action="store_true")
    parser.add_argument("--abuse-oversized", action="store_true")
    parser.add_argument("--abuse-silent", action="store_true")
    parser.add_argument("--metadata", action="store_true")
    parser.add_argument("--no-teardown", action="store_true")
    parser.add_argument("--cut-payload", action="store_true",
                        help="after streaming, end the mirroring connection inside a payload "
                        "and connect to the mirroring port again")
    parser.add_argument("--again-after", default="",
                        help="with --cut-payload: once this file exists, set the mirroring "
                        "stream up again on the same session and send the --again-clip clips")
    parser.add_argument("--again-clip", action="append", default=[])
    parser.add_argument("--reset-mirror", action="store_true",
                        help="end the mirroring connection with a reset")
    parser.add_argument("--hold-until", default="",
                        help="after streaming, keep the session until this file exists")
    parser.add_argument("--wait-close", type=float, default=0.0,
                        help="after streaming, wait this long for the receiver to drop us")
    parser.add_argument("--pin", default="1234")
    parser.add_argument("--wrong-pin", action="store_true")
    parser.add_argument("--pin-file", help="read the PIN shown by the receiver from this file")
    parser.add_argument("--tamper", action="store_true")
    parser.add_argument("--hold", action="store_true")
    parser.add_argument("--offset-ns", type=int, default=0)
    parser.add_argument("--eiv-len", type=int, default=16)
    parser.add_argument("--ekey-len", type=int, default=0)
    parser.add_argument("--hex", default="")
    parser.add_argument("--info-first", action="store_true",
                        help="mirror: ask GET /info first on the session's connection")
    parser.add_argument("--pieces", type=int, default=1,
                        help="send GET /info in this many TCP segments")
    parser.add_argument("--piece-gap-ms", type=int, default=0,
                        help="milliseconds between the segments of GET /info")
    args = parser.parse_args()
    {"info": scenario_info, "second-client": scenario_second_client, "pair": scenario_pair,
     "pin": scenario_pin, "session": scenario_session, "raw": scenario_raw,
     "mirror": scenario_mirror}[args.scenario](args)


if __name__ == "__main__":
    main()
