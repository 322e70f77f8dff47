# Setup script of the stand-in connector release. The stand-in service puts the release's settings above:
# standin_version, standin_heartbeat_seconds, standin_connection_wait and standin_connector_base64 (the
# connector's command line). Reports its progress as one JSON object a line on standard output, reads the
# pairing code from standard input after the "pairing_code" stage, and ends with a result line.
set -uo pipefail
umask 077

backend=""
update_policy="manual"
while [ $# -gt 0 ]; do
    case "$1" in
    --backend) backend="${2:-}"; shift 2 ;;
    --update-policy) update_policy="${2:-}"; shift 2 ;;
    *) shift ;;
    esac
done

progress() { printf '{"type":"progress","stage":"%s"}\n' "$1"; }

json_text() {
    local text=${1//\\/\\\\}
    text=${text//\"/\\\"}
    text=${text//$'\n'/ }
    text=${text//$'\r'/ }
    text=${text//$'\t'/ }
    printf '"%s"' "$text"
}

fail() {
    printf '{"type":"result","ok":false,"error":{"code":%s,"message":%s,"stage":%s}}\n' \
        "$(json_text "$1")" "$(json_text "$2")" "$(json_text "${3:-}")"
    exit 1
}

support="$HOME/Library/Application Support/TolmConnector"
current="$support/current"
runtime="$current/runtime/node"
cli="$current/connector/cli.mjs"

progress download
case "$backend" in
http://* | https://*) ;;
*) fail INVALID_BUNDLE "The setup script was started without a service address." download ;;
esac

progress inspect
mkdir -p "$support" || fail INSTALL_FAILED "The connector folder could not be made." inspect
chmod 700 "$support"
lock="$support/.setup-lock"
if ! mkdir "$lock" 2>/dev/null; then
    holder=$(cat "$lock/pid" 2>/dev/null || true)
    if [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null; then
        fail SETUP_BUSY "Another setup is running." inspect
    fi
    rm -rf "$lock"
    mkdir "$lock" || fail SETUP_BUSY "Another setup is running." inspect
fi
echo $$ >"$lock/pid"
trap 'rm -rf "$lock"' EXIT

progress verify_package
staging="$support/.staging-$$"
rm -rf "$staging"
mkdir -p "$staging/runtime" "$staging/connector" || fail INSTALL_FAILED "The connector could not be unpacked." verify_package
if ! printf '%s' "$standin_connector_base64" | base64 -d >"$staging/connector/cli.mjs" 2>/dev/null ||
    [ ! -s "$staging/connector/cli.mjs" ]; then
    rm -rf "$staging"
    fail INVALID_BUNDLE "The connector in this release could not be unpacked." verify_package
fi

progress install
# The runtime of the stand-in connector is bash.
printf '#!/bin/bash\nexec /bin/bash "$@"\n' >"$staging/runtime/node"
chmod 700 "$staging/runtime/node"
printf 'heartbeat_seconds=%s\n' "$standin_heartbeat_seconds" >"$staging/connector/settings"
printf '{"version":%s}\n' "$(json_text "$standin_version")" >"$staging/.tolm-bundle.json"
if [ -x "$runtime" ] && [ -f "$cli" ]; then
    "$runtime" "$cli" stop >/dev/null 2>&1 || true
fi
rm -rf "$current.old"
if [ -d "$current" ]; then
    mv "$current" "$current.old" || fail INSTALL_FAILED "The old connector could not be moved aside." install
fi
mv "$staging" "$current" || fail INSTALL_FAILED "The connector could not be installed." install
rm -rf "$current.old"
mkdir -p "$HOME/.local/bin"
command_link="$HOME/.local/bin/tolm-connector"
printf '#!/bin/bash\nexec %q %q "$@"\n' "$runtime" "$cli" >"$command_link.new"
chmod 700 "$command_link.new"
mv -f "$command_link.new" "$command_link"

progress find_assistants

progress pairing_code
code=""
if ! IFS= read -r -t 120 code || [ -z "$code" ]; then
    fail CODE_TIMEOUT "No pairing code arrived." pairing_code
fi

progress pair
pair_output=$(printf '%s\n' "$code" | "$runtime" "$cli" pair --backend "$backend" --update-policy "$update_policy" 2>&1)
pair_status=$?
code=""
if [ $pair_status -ne 0 ]; then
    fail PAIRING_FAILED "$(printf '%s' "$pair_output" | tail -n 1)" pair
fi
matching=$(printf '%s\n' "$pair_output" | sed -n 's/^Matching number: *\([0-9][0-9][0-9]\) *$/\1/p' | head -n 1)
owner=$(printf '%s\n' "$pair_output" | sed -n 's/^Owner: *//p' | head -n 1)
if [ -n "$matching" ]; then
    printf '{"type":"approval_required","approvalCode":"%s","ownerEmail":%s}\n' "$matching" "$(json_text "$owner")"
fi

progress register_service
agents="$HOME/Library/LaunchAgents"
mkdir -p "$agents"
cat >"$agents/com.ardenfel.connector.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Label</key><string>com.ardenfel.connector</string></dict></plist>
PLIST

progress start
if ! "$runtime" "$cli" start >/dev/null 2>&1; then
    fail SERVICE_FAILED "The connector did not start." start
fi

progress claude_shortcut

progress verify_connection
status="$support/status.json"
waited=0
while [ "$waited" -lt $((standin_connection_wait * 5)) ]; do
    if grep -q '"state":"connected"' "$status" 2>/dev/null; then
        printf '{"type":"result","ok":true,"connected":true,"paired":true,"ready":true,"backend":%s,"version":%s,"installation":"installed"}\n' \
            "$(json_text "$backend")" "$(json_text "$standin_version")"
        exit 0
    fi
    if grep -q '"state":"authentication_required"' "$status" 2>/dev/null; then
        fail AUTHENTICATION_REQUIRED "The service no longer accepts this Mac's link." verify_connection
    fi
    sleep 0.2
    waited=$((waited + 1))
done
fail CONNECTION_TIMEOUT "The connector has not connected yet." verify_connection
