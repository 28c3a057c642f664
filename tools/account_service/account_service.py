#!/usr/bin/env python3
"""A local stand-in for the account and update service, for tests and for
running the program on a machine without the real service.

It listens on loopback only, checks the "sign" of every signed /v1/ request
(the signed parameters' keys and values in key order, then the shared
suffix, SHA-1, upper-case hex; from the query of a GET, from the JSON body
of a POST) and answers from a scenario file. Each request is reported as one
JSON line (on stdout, or in the --log file) that tests read: method, path,
whether the sign was right, whether an "Authorization" header came and a
SHA-256 of its value (never the value itself), the status, and for served
files the bytes sent.

    account_service.py --suffix <24 characters> [--port 0] [--script s.json]
                       [--log requests.jsonl]

The first line on stdout is "listening http://127.0.0.1:<port>".

QR-code login. /v1/GetQrcode opens a login attempt and hands out a QR code
(drawn by the qrencode tool) of the attempt's confirmation page on this
server, /confirm?uuid=<attempt>. A person opens that page (scanning the
code, or from the list of waiting attempts at "/") and confirms; the next
/v1/CheckStatus then answers 200200 with a new account and token, and
/v1/ValidQrcode accepts that token as "Authorization". Until then the status
is 200100; an unknown or expired attempt is 2100008.

Scenario file (every key optional; "{base}" inside any reply text becomes
this server's own address):

    {
      "support_config": {...},     reply of /v1/GetSupportConfig (default:
                                   an address and two drawn QR pictures)
      "download": {...},           reply of /v1/GetDownload
      "qrcode": {...},             reply of /v1/GetQrcode instead of a live
                                   attempt ("data"."uuid" is registered)
      "check_status": [{...}],     replies of /v1/CheckStatus in turn, the
                                   last one repeating (a "data"."token" in
                                   them is accepted by /v1/ValidQrcode)
      "valid_qrcode": [{...}],     replies of /v1/ValidQrcode in turn
      "version": {...},            reply of /v1/GetVersion (default: this
                                   version, 1.0.20, so no update)
      "manual_version": {...},     reply of the manual check's address,
                                   /update/v1/GetVersion (unsigned)
      "installer_url": {...},      reply of /v1/GetInstallerUrl (unsigned
                                   POST); default "data" is
                                   "{base}/files/newversion"
      "files": {"group.png": {"path": "/abs/file", "type": "image/png"}},
                                   served as /files/<name>
      "signing_key": "/abs/key.pem",
                                   an Ed25519 private key: /files/<name>.sig
                                   is its detached signature of the served
                                   file (openssl pkeyutl -sign -rawin)
      "status": {"/v1/GetSupportConfig": 500},
                                   answer a path with this HTTP status
      "hang": ["/files/slow.png"], accept and never answer
      "stall_after": {"/files/x": 1000},
                                   send the headers and that many bytes of
                                   the body, then nothing more
      "truncate": {"/files/x": 1000},
                                   announce the whole length, send that many
                                   bytes and close the connection
      "gate": {"/files/a.png": "a"},
                                   hold the reply until POST
                                   /control/release?gate=a
      "batch": {"/v1/ValidQrcode": 2},
                                   hold the replies of a path until that many
                                   requests to it have arrived
      "redirect": {"/files/old.png": "{base}/files/new.png"}
                                   answer with a 302 to the address
      "drip": {"/v1/GetVersion": {"interval": 1.0, "bytes": 1}}
                                   send the headers (the whole length
                                   announced) at once, then the body that
                                   many bytes every interval (seconds), until
                                   it is sent or the client has gone; the
                                   request's line, logged then, says how
                                   many body bytes went out ("sent")
      "huge": {"/v1/GetVersion": {"bytes": 1073741824, "length": true}}
                                   answer 200 with a body of that many bytes
                                   made while it is sent (nothing stored),
                                   with or without a Content-Length
    }

Connections: each one is served by a thread of its own, at most
--max-connections (64) at once; a connection beyond them is answered 503 and
closed. A connection that sends nothing for --read-timeout seconds (30) is
closed. A request whose Content-Length is not a plain decimal number (or
names two different lengths) is answered 400 and its connection closed; a
body over 1 MiB is answered 413, and a chunked request body 400, likewise.

More endpoints are added with the @route decorator below: a handler gets
the server, the request handler and the parsed parameters (query of a GET,
JSON body of a POST) and returns (status, content type, body).
"""

import argparse
import base64
import hashlib
import html
import http.server
import json
import os
import secrets
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

ROUTES = {}
# Parameters outside the signature, per path (the phone-app link's "key").
UNSIGNED_KEYS = {"/v1/GetDownload": {"key"}}
# Paths that carry no signature at all.
UNSIGNED_PATHS = {"/v1/GetInstallerUrl", "/update/v1/GetVersion"}
ATTEMPT_LIFETIME_S = 600
APP_VERSION = "1.0.20"


def route(path, method="GET"):
    def register(handler):
        ROUTES[(method, path)] = handler
        return handler

    return register


def sign(parameters, suffix):
    text = "".join(key + parameters[key] for key in sorted(parameters)) + suffix
    return hashlib.sha1(text.encode("utf-8")).hexdigest().upper()


def json_reply(value, status=200):
    return status, "application/json", json.dumps(value).encode("utf-8")


def html_reply(title, body, status=200):
    page = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width\">"
            "<title>%s</title><style>body{font-family:sans-serif;max-width:32em;"
            "margin:2em auto;padding:0 1em;color:#242634}"
            "button{background:#6678FF;color:#fff;border:0;border-radius:17px;"
            "padding:.6em 2em;font-size:1em}input{width:100%%;padding:.3em;"
            "margin:.2em 0 .8em}</style></head><body><h1>%s</h1>%s"
            "<p><small>Local stand-in of the account service; it is not the "
            "maker's service.</small></p></body></html>") % (
                html.escape(title), html.escape(title), body)
    return status, "text/html; charset=utf-8", page.encode("utf-8")


def png_picture(width, height, pixel):
    """An RGB PNG whose pixel (x, y) is pixel(x, y) -> (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(
            ">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def avatar_picture(user_id):
    digest = hashlib.sha256(user_id.encode("utf-8")).digest()
    inner, outer = digest[0:3], digest[3:6]

    def pixel(x, y):
        dx, dy = x - 63.5, y - 63.5
        return inner if dx * dx + dy * dy < 40 * 40 else outer

    return png_picture(128, 128, pixel)


class Attempt:
    def __init__(self, uuid):
        self.uuid = uuid
        self.created = time.monotonic()
        self.account = None  # the "data" of CheckStatus once confirmed
        self.tokens = set()

    def expired(self):
        return time.monotonic() - self.created > ATTEMPT_LIFETIME_S


@route("/v1/GetSupportConfig")
def support_config(server, request, parameters):
    default = {"code": 200001, "data": {
        "email": "support@example.test",
        "whatapp_qun": "{base}/pictures/support-group.png",
        "download_qrcode": "{base}/pictures/phone-app.png"}}
    return json_reply(server.reply_object("support_config", default))


def drawn_code(server, text):
    picture = server.qr_picture(text)
    if picture is None:
        return html_reply("No picture", "<p>qrencode is not installed.</p>", 404)
    return 200, "image/png", picture


@route("/pictures/support-group.png")
def support_group_picture(server, request, parameters):
    return drawn_code(server, server.base + "/")


@route("/pictures/phone-app.png")
def phone_app_picture(server, request, parameters):
    return drawn_code(server, server.base + "/files/app.apk")


@route("/v1/GetDownload")
def download_link(server, request, parameters):
    default = {"code": 200001, "data": {"file_url": "{base}/files/app.apk"}}
    return json_reply(server.reply_object("download", default))


@route("/v1/GetQrcode")
def get_qrcode(server, request, parameters):
    if "qrcode" in server.script:
        reply = server.reply_object("qrcode", {})
        uuid = (reply.get("data") or {}).get("uuid")
        if isinstance(uuid, str) and uuid:
            server.open_attempt(uuid)
        return json_reply(reply)
    attempt = server.open_attempt(secrets.token_hex(16))
    picture = server.qr_picture(server.base + "/confirm?uuid=" + attempt.uuid)
    if picture is None:
        return json_reply({"code": 5000, "error_code": 5000})
    return json_reply({"code": 200001, "data": {
        "uuid": attempt.uuid,
        "qrcode": "data:image/png;base64," + base64.b64encode(picture).decode("ascii")}})


@route("/v1/CheckStatus", "POST")
def check_status(server, request, parameters):
    attempt = server.attempt(parameters.get("uuid", ""))
    scripted = server.next_scripted("check_status")
    if scripted is not None:
        token = (scripted.get("data") or {}).get("token")
        if attempt is not None and isinstance(token, str) and token:
            attempt.tokens.add(token)
        return json_reply(scripted)
    if attempt is None or attempt.expired():
        return json_reply({"code": 2100008, "msg": "login attempt expired"})
    if attempt.account is None:
        return json_reply({"code": 200100, "msg": "waiting for confirmation"})
    return json_reply({"code": 200200, "data": attempt.account})


@route("/v1/ValidQrcode", "POST")
def valid_qrcode(server, request, parameters):
    attempt = server.attempt(parameters.get("uuid", ""))
    scripted = server.next_scripted("valid_qrcode")
    if scripted is not None:
        return json_reply(scripted)
    token = request.headers.get("Authorization") or ""
    if attempt is not None and token and token in attempt.tokens:
        return json_reply({"code": 200200})
    return json_reply({"code": 4001, "msg": "unknown token"})


@route("/v1/GetVersion")
def get_version(server, request, parameters):
    default = {"code": 200001, "data": {"data": {
        "version": APP_VERSION, "url": "", "update_log": ""}}}
    return json_reply(server.reply_object("version", default))


@route("/update/v1/GetVersion")
def manual_version(server, request, parameters):
    default = {"code": 200001, "data": {"version": APP_VERSION, "update_log": ""}}
    return json_reply(server.reply_object("manual_version", default))


@route("/v1/GetInstallerUrl", "POST")
def installer_url(server, request, parameters):
    default = {"code": 200001, "data": "{base}/files/newversion"}
    return json_reply(server.reply_object("installer_url", default))


@route("/")
def waiting_attempts(server, request, parameters):
    waiting = server.waiting_attempts()
    if not waiting:
        return html_reply("No sign-in is waiting",
                          "<p>Press the sign-in button of the program; its "
                          "QR code then appears here too.</p>")
    links = "".join("<li><a href=\"/confirm?uuid=%s\">Sign-in attempt %s</a></li>" % (
        urllib.parse.quote(uuid), html.escape(uuid[:8])) for uuid in waiting)
    return html_reply("Waiting sign-ins", "<ul>%s</ul>" % links)


@route("/confirm")
def confirmation_page(server, request, parameters):
    uuid = parameters.get("uuid", "")
    attempt = server.attempt(uuid)
    if attempt is None or attempt.expired():
        return html_reply("This sign-in has expired",
                          "<p>Open the sign-in page of the program again.</p>", 404)
    if attempt.account is not None:
        return html_reply("Signed in", "<p>You can go back to the program.</p>")
    form = ("<p>The program on this computer asks to sign in.</p>"
            "<form method=\"post\" action=\"/confirm\">"
            "<input type=\"hidden\" name=\"uuid\" value=\"%s\">"
            "<label>Nickname<input name=\"nickname\" value=\"Local user\"></label>"
            "<label>E-mail<input name=\"email\" value=\"user@localhost\"></label>"
            "<button type=\"submit\">Confirm sign-in</button></form>") % html.escape(uuid)
    return html_reply("Confirm sign-in", form)


@route("/confirm", "POST")
def confirm(server, request, parameters):
    attempt = server.attempt(parameters.get("uuid", ""))
    if attempt is None or attempt.expired():
        return html_reply("This sign-in has expired",
                          "<p>Open the sign-in page of the program again.</p>", 404)
    if attempt.account is None:
        user_id = "local-" + secrets.token_hex(4)
        token = secrets.token_urlsafe(24)
        attempt.tokens.add(token)
        attempt.account = {
            "avatar": "%s/avatar/%s.png" % (server.base, user_id),
            "token": token,
            "user_id": user_id,
            "mobile": "",
            "nickname": parameters.get("nickname", "").strip()[:64] or "Local user",
            "email": parameters.get("email", "").strip()[:128],
        }
    return html_reply("Signed in", "<p>You can go back to the program.</p>")


@route("/control/release", "POST")
def release_gate(server, request, parameters):
    server.gate(parameters.get("gate", "")).set()
    return json_reply({"released": parameters.get("gate", "")})


@route("/control/waiting")
def gate_waiting(server, request, parameters):
    name = parameters.get("gate", "")
    with server.lock:
        return json_reply({"gate": name, "waiting": server.gate_waiting.get(name, 0)})


MAX_BODY_BYTES = 1 << 20


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, suffix, script, log, max_connections=64):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)
        self.slots = threading.BoundedSemaphore(max_connections)
        self.suffix = suffix
        self.script = script
        self.log = log
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.attempts = {}
        self.scripted_turns = {}
        self.gates = {}
        self.gate_waiting = {}
        self.batches = {}
        self.signatures = {}
        host, port = self.server_address[:2]
        self.base = "http://%s:%d" % ("[%s]" % host if ":" in host else host, port)

    def process_request(self, request, client_address):
        # One thread per connection, and no more than the slots: a
        # connection beyond them is told so and closed at once.
        if not self.slots.acquire(blocking=False):
            try:
                body = b'{"code": 503, "msg": "too many connections"}'
                request.settimeout(1.0)
                request.sendall(b"HTTP/1.1 503 Service Unavailable\r\n"
                                b"Content-Type: application/json\r\n"
                                b"Content-Length: %d\r\nConnection: close\r\n\r\n%s"
                                % (len(body), body))
            except OSError:
                pass
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def reply_object(self, name, default):
        text = json.dumps(self.script.get(name, default))
        return json.loads(text.replace("{base}", self.base))

    def next_scripted(self, name):
        replies = self.script.get(name)
        if not replies:
            return None
        with self.lock:
            turn = self.scripted_turns.get(name, 0)
            self.scripted_turns[name] = turn + 1
        reply = replies[min(turn, len(replies) - 1)]
        return json.loads(json.dumps(reply).replace("{base}", self.base))

    def open_attempt(self, uuid):
        with self.lock:
            attempt = self.attempts.get(uuid)
            if attempt is None:
                attempt = self.attempts[uuid] = Attempt(uuid)
            return attempt

    def attempt(self, uuid):
        with self.lock:
            return self.attempts.get(uuid)

    def waiting_attempts(self):
        with self.lock:
            return [a.uuid for a in self.attempts.values()
                    if a.account is None and not a.expired()]

    def qr_picture(self, text):
        if shutil.which("qrencode") is None:
            print("qrencode is not installed: no QR code can be drawn", file=sys.stderr,
                  flush=True)
            return None
        done = subprocess.run(["qrencode", "-t", "PNG", "-s", "6", "-m", "2", "-o", "-", text],
                              capture_output=True, timeout=30)
        return done.stdout if done.returncode == 0 else None

    def gate(self, name):
        with self.lock:
            return self.gates.setdefault(name, threading.Event())

    def wait_for_batch(self, path):
        size = self.script.get("batch", {}).get(path)
        if not size:
            return
        with self.lock:
            batch = self.batches.get(path)
            if batch is None or batch["arrived"] >= size:
                batch = self.batches[path] = {"arrived": 0, "full": threading.Event()}
            batch["arrived"] += 1
            if batch["arrived"] >= size:
                batch["full"].set()
        while not batch["full"].wait(0.2):
            if self.stopping.is_set():
                return

    def signature_of(self, path):
        with self.lock:
            if path in self.signatures:
                return self.signatures[path]
        done = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey",
                               self.script["signing_key"], "-in", path],
                              capture_output=True, timeout=120)
        signature = done.stdout if done.returncode == 0 else None
        with self.lock:
            self.signatures[path] = signature
        return signature

    def record(self, entry):
        line = json.dumps(entry, sort_keys=True)
        with self.lock:
            self.log.write(line + "\n")
            self.log.flush()


def content_length(headers):
    """The request's body length: 0 without the header, None when it is not
    one plain decimal number (or two headers differ)."""
    values = headers.get_all("Content-Length") or []
    if not values:
        return 0
    lengths = set()
    for value in values:
        for part in value.split(","):
            part = part.strip()
            if not part.isascii() or not part.isdigit() or len(part) > 18:
                return None
            lengths.add(int(part))
    return lengths.pop() if len(lengths) == 1 else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Seconds a connection may stay silent (set by main()).
    timeout = 30

    def log_message(self, format, *args):
        pass  # the JSON lines are the log

    def refuse(self, status, message):
        self.close_connection = True
        self.send_response(status)
        body = json.dumps({"code": status, "msg": message}).encode("utf-8")
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        """The request's body, or None after a refusal was sent."""
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            self.refuse(400, "chunked request bodies are not accepted")
            return None
        length = content_length(self.headers)
        if length is None:
            self.refuse(400, "bad Content-Length")
            return None
        if length > MAX_BODY_BYTES:
            self.refuse(413, "request body over %d bytes" % MAX_BODY_BYTES)
            return None
        body = self.rfile.read(length) if length else b""
        if len(body) != length:
            self.close_connection = True
            return None
        return body

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        if self.read_body() is None:
            return
        self.answer("GET", parts.path, query)

    def do_POST(self):
        parts = urllib.parse.urlsplit(self.path)
        body = self.read_body()
        if body is None:
            return
        content_type = (self.headers.get("Content-Type") or "").split(";")[0].strip()
        parameters = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        if content_type == "application/json":
            try:
                value = json.loads(body.decode("utf-8"))
            except (UnicodeDecodeError, ValueError):
                value = None
            parameters = {k: v for k, v in value.items() if isinstance(v, str)} \
                if isinstance(value, dict) else {}
        elif content_type == "application/x-www-form-urlencoded":
            parameters.update(urllib.parse.parse_qsl(body.decode("utf-8", "replace"),
                                                     keep_blank_values=True))
        self.answer("POST", parts.path, parameters)

    def answer(self, method, path, parameters):
        server = self.server
        entry = {"method": method, "path": path, "query_keys": sorted(parameters)}
        authorization = self.headers.get("Authorization")
        entry["authorization"] = authorization is not None
        if authorization:
            entry["authorization_sha256"] = hashlib.sha256(
                authorization.encode("utf-8")).hexdigest()
        if path.startswith("/v1/") and path not in UNSIGNED_PATHS:
            signed = dict(parameters)
            given = signed.pop("sign", None)
            for key in UNSIGNED_KEYS.get(path, ()):
                signed.pop(key, None)
            entry["sign_ok"] = given is not None and given == sign(signed, server.suffix)
        if path in server.script.get("hang", []):
            entry["hang"] = True
            server.record(entry)
            server.stopping.wait()
            return
        gate = server.script.get("gate", {}).get(path)
        if gate is not None:
            with server.lock:
                server.gate_waiting[gate] = server.gate_waiting.get(gate, 0) + 1
            try:
                while not server.gate(gate).wait(0.2):
                    if server.stopping.is_set():
                        return
            finally:
                with server.lock:
                    server.gate_waiting[gate] -= 1
        server.wait_for_batch(path)
        status = server.script.get("status", {}).get(path)
        redirect = server.script.get("redirect", {}).get(path)
        if redirect is not None and entry.get("sign_ok") is not False:
            entry["status"] = 302
            server.record(entry)
            self.send_response(302)
            self.send_header("Location", redirect.replace("{base}", server.base))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        huge = server.script.get("huge", {}).get(path)
        if huge is not None:
            self.send_huge(entry, huge)
            return
        if entry.get("sign_ok") is False:
            reply = json_reply({"code": 4003, "msg": "bad sign"}, 403)
        elif status is not None:
            reply = json_reply({"code": status}, status)
        elif (method, path) in ROUTES:
            reply = ROUTES[(method, path)](server, self, parameters)
        elif method == "GET" and path.startswith("/avatar/") and path.endswith(".png"):
            reply = 200, "image/png", avatar_picture(path[len("/avatar/"):-len(".png")])
        elif method == "GET" and path.startswith("/files/"):
            self.send_file(entry, path)
            return
        else:
            reply = json_reply({"code": 404}, 404)
        drip = server.script.get("drip", {}).get(path)
        if drip is not None:
            self.send_dripping(entry, *reply, drip)
            return
        entry["status"] = reply[0]
        server.record(entry)
        self.send(*reply)

    def send_file(self, entry, path):
        server = self.server
        name = path[len("/files/"):]
        files = server.script.get("files", {})
        served = files.get(name)
        signature = None
        if served is None and name.endswith(".sig") and "signing_key" in server.script:
            signed = files.get(name[:-len(".sig")])
            if signed is not None:
                signature = server.signature_of(signed["path"])
        if served is None and signature is None:
            entry["status"] = 404
            server.record(entry)
            self.send(*json_reply({"code": 404}, 404))
            return
        drip = server.script.get("drip", {}).get(path)
        if signature is not None:
            if drip is not None:
                self.send_dripping(entry, 200, "application/octet-stream", signature, drip)
                return
            entry["status"] = 200
            entry["sent"] = len(signature)
            server.record(entry)
            self.send(200, "application/octet-stream", signature)
            return
        if drip is not None:
            with open(served["path"], "rb") as source:
                body = source.read()
            self.send_dripping(entry, 200, served.get("type", "application/octet-stream"), body,
                               drip)
            return
        size = os.path.getsize(served["path"])
        truncate = server.script.get("truncate", {}).get(path)
        stall = server.script.get("stall_after", {}).get(path)
        limit = size
        for cut in (truncate, stall):
            if cut is not None:
                limit = min(limit, cut)
        self.send_response(200)
        self.send_header("Content-Type", served.get("type", "application/octet-stream"))
        self.send_header("Content-Length", str(size))
        if truncate is not None:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        sent = 0
        with open(served["path"], "rb") as source:
            try:
                # The socket's own sendfile waits for room within the
                # connection's time-out (the socket is not blocking).
                if limit > 0:
                    self.connection.sendfile(source, 0, limit)
            except OSError:
                pass  # the client went away
            sent = source.tell()  # how far it got
        entry["status"] = 200
        entry["sent"] = sent
        server.record(entry)
        if stall is not None and sent < size:
            server.stopping.wait()
        if truncate is not None:
            self.close_connection = True

    def send_dripping(self, entry, status, content_type, body, drip):
        """The headers with the whole length at once, then the body
        drip["bytes"] bytes (default 1) every drip["interval"] seconds
        (default 1.0), until all of it is sent, the client has gone or the
        service stops; logged at the end with the body bytes sent."""
        step = max(1, int(drip.get("bytes", 1)))
        interval = max(0.0, float(drip.get("interval", 1.0)))
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        sent = 0
        try:
            while sent < len(body):
                if self.server.stopping.wait(interval):
                    break
                chunk = body[sent:sent + step]
                self.wfile.write(chunk)
                self.wfile.flush()
                sent += len(chunk)
        except OSError:
            pass  # the client went away
        if sent < len(body):
            self.close_connection = True
        entry["status"] = status
        entry["sent"] = sent
        self.server.record(entry)

    def send_huge(self, entry, huge):
        """A 200 whose body of huge["bytes"] bytes is made while it is sent:
        the start of a JSON object or a PNG picture, then filler."""
        size = int(huge.get("bytes", 1 << 30))
        picture = huge.get("type", "application/json").startswith("image/")
        head = b"\x89PNG\r\n\x1a\n" if picture else b'{"code": 200001, "data": "'
        filler = b"A" * (1 << 16)
        self.send_response(200)
        self.send_header("Content-Type", huge.get("type", "application/json"))
        if huge.get("length", True):
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        sent = 0
        try:
            chunk = head[:size]
            while chunk:
                self.wfile.write(chunk)
                sent += len(chunk)
                chunk = filler[:min(len(filler), size - sent)]
            self.wfile.flush()
        except OSError:
            self.close_connection = True  # the client went away
        entry["status"] = 200
        entry["sent"] = sent
        self.server.record(entry)

    def send(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host", default="127.0.0.1",
                        help="loopback address to listen on")
    parser.add_argument("--port", type=int, default=0, help="0: a free port")
    parser.add_argument("--suffix", required=True,
                        help="the 24-character signing suffix")
    parser.add_argument("--script", help="scenario file (JSON)")
    parser.add_argument("--log", help="file for the request lines (default stdout)")
    parser.add_argument("--max-connections", type=int, default=64,
                        help="connections served at once; more are answered 503")
    parser.add_argument("--read-timeout", type=float, default=30.0,
                        help="seconds a connection may stay silent before it is closed")
    args = parser.parse_args()
    if args.host not in ("127.0.0.1", "::1", "localhost"):
        parser.error("the stand-in service listens on loopback only")
    if len(args.suffix) != 24:
        parser.error("the signing suffix has 24 characters")
    script = {}
    if args.script:
        with open(args.script, encoding="utf-8") as source:
            script = json.load(source)
    log = open(args.log, "a", encoding="utf-8") if args.log else sys.stdout
    if args.max_connections < 1 or args.read_timeout <= 0:
        parser.error("--max-connections and --read-timeout must be positive")
    Handler.timeout = args.read_timeout
    server = Server((args.host, args.port), args.suffix, script, log, args.max_connections)
    print("listening " + server.base, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
