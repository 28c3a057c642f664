#!/usr/bin/python3
"""SSDP peer for the beacon test, run inside a private network namespace.

Listens to the SSDP group from before the beacon starts (to see its NOTIFY
order), starts the beacon, finds it with GSSDP's resource browser (a real
SSDP client library), fetches its description, waits for the beacon to end
and prints one JSON object.

Usage: ssdp_probe.py <runner> <seconds> <iface>
"""

import json
import socket
import struct
import subprocess
import sys
import time
import urllib.request

import gi

gi.require_version("GSSDP", "1.6")
from gi.repository import GLib, GSSDP  # noqa: E402

runner, seconds, iface = sys.argv[1], int(sys.argv[2]), sys.argv[3]
result = {"notify": [], "found": [], "unavailable": []}

listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("0.0.0.0", 1900))
mreq = struct.pack("4s4s", socket.inet_aton("239.255.255.250"), socket.inet_aton("0.0.0.0"))
listener.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)
listener.setblocking(False)


def headers(text):
    out = {}
    for line in text.split("\r\n")[1:]:
        if ":" in line:
            k, v = line.split(":", 1)
            out[k.strip().upper()] = v.strip()
    return out


def on_datagram(*_):
    try:
        while True:
            data, _ = listener.recvfrom(4096)
            text = data.decode("utf-8", "replace")
            if text.startswith("NOTIFY"):
                h = headers(text)
                result["notify"].append({k: h.get(k, "") for k in
                                         ("NT", "NTS", "USN", "LOCATION", "CACHE-CONTROL")})
    except BlockingIOError:
        pass
    return True


GLib.io_add_watch(listener.fileno(), GLib.IO_IN, on_datagram)
beacon = subprocess.Popen([runner, str(seconds)], stderr=subprocess.PIPE)
client = GSSDP.Client.new(iface)
browser = GSSDP.ResourceBrowser.new(client, "urn:schemas-upnp-org:device:MediaRenderer:1")


def available(_browser, usn, locations):
    result["found"].append({"usn": usn, "locations": list(locations)})


def unavailable(_browser, usn):
    result["unavailable"].append(usn)


browser.connect("resource-available", available)
browser.connect("resource-unavailable", unavailable)
browser.set_active(True)
loop = GLib.MainLoop()
deadline = time.monotonic() + seconds + 5


def tick():
    if beacon.poll() is not None or time.monotonic() > deadline:
        # A moment for the last bye-bye datagrams to be read.
        GLib.timeout_add(300, loop.quit)
        return False
    if result["found"] and "description" not in result:
        try:
            url = result["found"][0]["locations"][0]
            with urllib.request.urlopen(url, timeout=3) as reply:
                result["description"] = reply.read().decode("utf-8")
        except OSError as error:
            result["description_error"] = str(error)
    return True


GLib.timeout_add(100, tick)
loop.run()
if beacon.poll() is None:
    beacon.terminate()
result["beacon_exit"] = beacon.wait(10)
result["beacon_log"] = beacon.stderr.read().decode("utf-8", "replace")
print(json.dumps(result))
