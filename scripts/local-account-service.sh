# shellcheck shell=bash
# Sourced by run.sh: starts the local stand-in of the account and update
# service on loopback when the program's configuration names no service,
# and points the program at it through OZRACAST_CONFIG.
#
# The stand-in is not the maker's service: it signs anyone in who confirms
# on its own page and offers no updates. To use a real service, set
# [AccountService] baseUrl and signingSuffix in ozracast.conf beside the
# program (or in the file OZRACAST_CONFIG names); the stand-in then stays
# off.

# ozra_local_account_service <program folder>
# Sets OZRA_LOCAL_SERVICE_PID and OZRACAST_CONFIG when it started one.
ozra_local_account_service() {
    local folder="$1"
    local config="${OZRACAST_CONFIG:-$folder/ozracast.conf}"
    local configured=""
    if [ -f "$config" ]; then
        configured="$(python3 - "$config" <<'PY'
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=False)
try:
    parser.read(sys.argv[1], encoding="utf-8")
    print(parser.get("AccountService", "baseUrl", fallback="").strip())
except configparser.Error:
    print("unreadable")
PY
)"
    fi
    if [ -n "$configured" ]; then
        return 0
    fi
    local script="$folder/account_service.py"
    if [ ! -f "$script" ] || ! command -v python3 >/dev/null; then
        echo "No account service is configured and the local stand-in is missing:" \
             "signing in is off." >&2
        return 0
    fi
    local state
    state="$(mktemp -d "${TMPDIR:-/tmp}/ozracast-service.XXXXXX")"
    local suffix
    suffix="$(python3 -c 'import secrets, string; a = string.ascii_letters + string.digits; print("".join(secrets.choice(a) for _ in range(24)))')"
    mkfifo "$state/ready"
    python3 "$script" --host 127.0.0.1 --port "${OZRA_LOCAL_SERVICE_PORT:-0}" \
        --suffix "$suffix" --log "$state/requests.jsonl" >"$state/ready" 2>"$state/errors.log" &
    OZRA_LOCAL_SERVICE_PID=$!
    local line=""
    if ! read -r -t 15 line <"$state/ready" || [[ "$line" != listening\ http://* ]]; then
        echo "The local account service did not start (see $state/errors.log):" \
             "signing in is off." >&2
        kill "$OZRA_LOCAL_SERVICE_PID" 2>/dev/null || true
        unset OZRA_LOCAL_SERVICE_PID
        return 0
    fi
    local base="${line#listening }"
    # The program's own configuration, with the service filled in.
    python3 - "$config" "$state/ozracast.conf" "$base" "$suffix" <<'PY'
import configparser, sys
source, target, base, suffix = sys.argv[1:5]
parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
try:
    parser.read(source, encoding="utf-8")
except configparser.Error:
    pass
for section in ("AccountService", "Update"):
    if not parser.has_section(section):
        parser.add_section(section)
parser.set("AccountService", "baseUrl", base)
parser.set("AccountService", "signingSuffix", suffix)
parser.set("Update", "manualUpdateCheckUrl", base + "/update/v1/GetVersion")
with open(target, "w", encoding="utf-8") as out:
    parser.write(out)
PY
    export OZRACAST_CONFIG="$state/ozracast.conf"
    export OZRA_LOCAL_SERVICE_PID
    trap 'kill "$OZRA_LOCAL_SERVICE_PID" 2>/dev/null || true; rm -rf "'"$state"'"' EXIT
    echo "No account service is configured: the local stand-in runs at $base"
    echo "(it stands in for the maker's service; set [AccountService] in"
    echo " $config to use a real one)."
    echo "To sign in, press the program's sign-in button, then scan its QR code"
    echo "or open $base/ in a browser and confirm."
}
