#!/usr/bin/python3
"""Browses and resolves DNS-SD services with python3-zeroconf, as an ordinary
mDNS client on the network would, and reports what it found as JSON lines.

Usage: zeroconf_client.py TIMEOUT_S TRIGGER_FILE TYPE...
  1. Resolves one instance of every TYPE and prints
     {"event": "resolved", "services": [...]} (or {"event": "timeout"}).
  2. Waits for TRIGGER_FILE to appear (the test sends its next command then)
     and prints {"event": "removed", "name": ...} for every instance that the
     network withdraws, until all are gone or the time is up.
"""
import json
import os
import sys
import threading
import time

from zeroconf import IPVersion, ServiceBrowser, ServiceStateChange, Zeroconf


def txt_strings(info):
    raw = info.text or b""
    out, pos = [], 0
    while pos < len(raw):
        n = raw[pos]
        out.append(raw[pos + 1:pos + 1 + n].decode("utf-8", "replace"))
        pos += 1 + n
    return out


def main():
    timeout = float(sys.argv[1])
    trigger = sys.argv[2]
    types = sys.argv[3:]
    deadline = time.monotonic() + timeout
    zc = Zeroconf(ip_version=IPVersion.All)
    lock = threading.Lock()
    found = {}
    removed = []
    changed = threading.Event()

    def on_change(zeroconf, service_type, name, state_change):
        with lock:
            if state_change is ServiceStateChange.Removed:
                removed.append(name)
            else:
                found.setdefault(service_type, name)
        changed.set()

    ServiceBrowser(zc, types, handlers=[on_change])
    while time.monotonic() < deadline:
        with lock:
            if all(t in found for t in types):
                break
        changed.wait(0.1)
        changed.clear()

    services = []
    for t in types:
        name = found.get(t)
        if name is None:
            continue
        info = None
        while info is None and time.monotonic() < deadline:
            info = zc.get_service_info(t, name, timeout=1500)
            if info is not None:
                # Wait until both address families are in, when offered.
                for _ in range(10):
                    if info.parsed_addresses(IPVersion.V4Only) and info.parsed_addresses(
                            IPVersion.V6Only):
                        break
                    time.sleep(0.1)
                    info.load_from_cache(zc)
        if info is None:
            continue
        services.append({
            "type": t,
            "name": name,
            "server": info.server,
            "port": info.port,
            "ipv4": sorted(info.parsed_addresses(IPVersion.V4Only)),
            "ipv6": sorted(info.parsed_addresses(IPVersion.V6Only)),
            "txt": txt_strings(info),
        })
    if len(services) == len(types):
        print(json.dumps({"event": "resolved", "services": services}), flush=True)
    else:
        print(json.dumps({"event": "timeout", "services": services}), flush=True)
        zc.close()
        return 1

    while time.monotonic() < deadline and not os.path.exists(trigger):
        time.sleep(0.05)
    while time.monotonic() < deadline:
        with lock:
            if len(set(removed)) >= len(types):
                break
        changed.wait(0.1)
        changed.clear()
    with lock:
        for name in sorted(set(removed)):
            print(json.dumps({"event": "removed", "name": name}), flush=True)
    zc.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
