# Command line of the stand-in connector, run by its runtime (bash) as
#   runtime cli.mjs start | stop | pair --backend URL [--update-policy POLICY] | run
# "pair" reads the pairing code from standard input, links this Mac at the service and keeps the link in
# config.json; "start" runs the connector in the background, where it reports to the service and rewrites
# status.json every few seconds; "stop" ends it. Only the service named at pairing is ever contacted.
set -uo pipefail
umask 077

support="$HOME/Library/Application Support/TolmConnector"
config="$support/config.json"
status="$support/status.json"
pidfile="$support/connector.pid"
logfile="$support/connector.log"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
heartbeat_seconds=2
if [ -f "$here/settings" ]; then
    value=$(sed -n 's/^heartbeat_seconds=\([0-9.]*\)$/\1/p' "$here/settings" | head -n 1)
    [ -n "$value" ] && heartbeat_seconds=$value
fi
version=$(sed -n 's/^{"version":"\([^"]*\)"}$/\1/p' "$here/../.tolm-bundle.json" 2>/dev/null | head -n 1)
version=${version:-0.0.0}

json_text() {
    local text=${1//\\/\\\\}
    text=${text//\"/\\\"}
    text=${text//$'\n'/ }
    text=${text//$'\r'/ }
    text=${text//$'\t'/ }
    printf '"%s"' "$text"
}

# The value of a string member in compact JSON whose strings hold no quotes or backslashes.
json_member() {
    sed -n "s/.*\"$1\":\"\\([^\"\\\\]*\\)\".*/\\1/p" | head -n 1
}

write_atomically() {
    local target=$1 temporary
    temporary=$(mktemp "$target.XXXXXX") || return 1
    cat >"$temporary" && mv -f "$temporary" "$target"
}

running_pid() {
    local pid
    pid=$(cat "$pidfile" 2>/dev/null) || return 1
    [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

now_milliseconds() { date +%s%3N; }

write_status() {
    local state=$1 connected=$2 last_error=${3:-} device_id base_url
    device_id=$(json_member deviceId <"$config" 2>/dev/null)
    base_url=$(json_member baseURL <"$config" 2>/dev/null)
    printf '{"version":%s,"pid":%d,"updatedAt":%s,"baseURL":%s,"deviceId":%s,"state":%s,"connected":%s,"lastError":%s,"sessions":[%s],"integrationSetup":[]}\n' \
        "$(json_text "$version")" "$$" "$(now_milliseconds)" "$(json_text "$base_url")" \
        "$(json_text "$device_id")" "$(json_text "$state")" "$connected" "$(json_text "$last_error")" \
        "$(session_json "$device_id")" | write_atomically "$status"
}

# The one session this stand-in reports: a Claude session in the home folder.
session_json() {
    [ -n "$1" ] || return 0
    printf '{"id":%s,"provider":"claude","title":"Stand-in session","cwd":%s,"state":"ready","connected":true}' \
        "$(json_text "standin-$1")" "$(json_text "$HOME")"
}

write_config() {
    local base_url=$1 device_id=$2 token=$3 policy=$4 approval=$5
    printf '{"version":1,"baseURL":%s,"credentials":{"deviceId":%s,"token":%s},"updatePolicy":%s%s}\n' \
        "$(json_text "$base_url")" "$(json_text "$device_id")" "$(json_text "$token")" \
        "$(json_text "$policy")" "$approval" | write_atomically "$config"
}

pair() {
    local backend="" policy="manual" code reply device_id token approval_code owner
    while [ $# -gt 0 ]; do
        case "$1" in
        --backend) backend="${2:-}"; shift 2 ;;
        --update-policy) policy="${2:-}"; shift 2 ;;
        *) shift ;;
        esac
    done
    case "$backend" in
    http://* | https://*) ;;
    *) echo "pair needs --backend with the service address"; return 2 ;;
    esac
    if ! IFS= read -r -t 60 code || ! [[ "$code" =~ ^[0-9]{6}$ ]]; then
        echo "No valid pairing code was given."
        return 1
    fi
    reply=$(printf '{"code":%s,"name":%s}' "$(json_text "$code")" "$(json_text "$(uname -n)")" |
        curl --silent --show-error --max-time 20 --proto '=http,https' --header 'Content-Type: application/json' \
            --data-binary @- --write-out '\n%{http_code}' "$backend/v1/connector/pair" 2>&1)
    if [ "${reply##*$'\n'}" = 429 ]; then
        echo "Too many attempts."
        return 1
    fi
    if [ "${reply##*$'\n'}" != 200 ]; then
        echo "The service did not link this Mac: ${reply%$'\n'*}"
        return 1
    fi
    device_id=$(json_member deviceId <<<"$reply")
    token=$(json_member token <<<"$reply")
    approval_code=$(json_member approvalCode <<<"$reply")
    owner=$(json_member ownerEmail <<<"$reply")
    if [ -z "$device_id" ] || [ -z "$token" ]; then
        echo "The service's answer could not be read."
        return 1
    fi
    mkdir -p "$support" && chmod 700 "$support"
    local approval=""
    if [ -n "$approval_code" ]; then
        approval=$(printf ',"approval":{"code":%s,"ownerEmail":%s}' "$(json_text "$approval_code")" "$(json_text "$owner")")
    fi
    write_config "$backend" "$device_id" "$token" "$policy" "$approval" || return 1
    echo "Linked as $device_id."
    [ -n "$approval_code" ] && echo "Matching number: $approval_code"
    [ -n "$owner" ] && echo "Owner: $owner"
    return 0
}

# One report to the service; prints the service's reply.
report() {
    local base_url=$1 token=$2 device_id=$3
    printf '{"version":%s,"sessions":[%s]}' "$(json_text "$version")" "$(session_json "$device_id")" |
        curl --silent --max-time 10 --proto '=http,https' --header 'Content-Type: application/json' \
            --header "Authorization: Bearer $token" --data-binary @- --write-out '\n%{http_code}' \
            "$base_url/v1/connector/heartbeat" 2>/dev/null
}

run() {
    local stopping=0
    trap 'stopping=1' TERM INT
    echo $$ >"$pidfile"
    while [ "$stopping" -eq 0 ]; do
        # The connector's folder is gone: it was removed, and so is this connector.
        [ -d "$support" ] || exit 0
        local base_url token device_id reply code
        base_url=$(json_member baseURL <"$config" 2>/dev/null)
        token=$(json_member token <"$config" 2>/dev/null)
        device_id=$(json_member deviceId <"$config" 2>/dev/null)
        if [ -z "$token" ] || [ -z "$base_url" ]; then
            write_status not_linked false "This Mac is not linked."
        else
            reply=$(report "$base_url" "$token" "$device_id")
            code=${reply##*$'\n'}
            if [ "$code" = 401 ]; then
                write_status authentication_required false "The service no longer accepts this Mac's link."
            elif [ "$code" != 200 ]; then
                write_status connecting false "The service could not be reached."
            elif [[ "$reply" == *'"pendingApproval":true'* ]]; then
                write_status waiting_for_approval false
            else
                if grep -q '"approval":' "$config" 2>/dev/null; then
                    write_config "$base_url" "$device_id" "$token" "$(json_member updatePolicy <"$config")" ""
                fi
                write_status connected true
            fi
        fi
        sleep "$heartbeat_seconds" &
        wait $! 2>/dev/null
    done
    write_status stopped false
    rm -f "$pidfile"
}

start() {
    if running_pid >/dev/null; then
        return 0
    fi
    [ -f "$config" ] || { echo "This Mac is not linked yet."; return 1; }
    rm -f "$status"
    setsid /bin/bash "${BASH_SOURCE[0]}" run </dev/null >>"$logfile" 2>&1 &
    echo $! >"$pidfile"
    local waited=0
    while [ "$waited" -lt 50 ]; do
        [ -f "$status" ] && return 0
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "The connector did not report in."
    return 1
}

stop() {
    local pid waited=0
    pid=$(running_pid) || return 0
    kill -TERM "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        write_status stopped false
    fi
    rm -f "$pidfile"
    return 0
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
start) start ;;
stop) stop ;;
pair) pair "$@" ;;
run) run ;;
*) echo "usage: tolm-connector start | stop | pair --backend URL"; exit 2 ;;
esac
