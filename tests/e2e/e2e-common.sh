# The frame of the end-to-end tests: a temporary folder with its own home, a
# private virtual display, the demo platform on a free port, the checks' output
# and the clean-up. Sourced by run-e2e and run-e2e-update with the arguments
#   CLIENT SKINPACK DEMO_PLATFORM
# (the built client without a skin, the skin tool and the demo platform).

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_root=$(cd "$e2e_here/../.." && pwd)
# shellcheck source=../../scripts/demo-lib.sh
source "$e2e_root/scripts/demo-lib.sh"

if [ $# -ne 3 ]; then
  echo "usage: $0 CLIENT SKINPACK DEMO_PLATFORM" >&2
  exit 2
fi
CLIENT_BUILD=$1
SKINPACK=$2
DEMO_PLATFORM=$3
DEMO_SKIN=$e2e_root/skins/demo
for f in "$CLIENT_BUILD" "$SKINPACK" "$DEMO_PLATFORM"; do
  [ -x "$f" ] || { echo "$0: not an executable: $f" >&2; exit 2; }
done
for tool in Xvfb xdotool import compare convert iconv strip openssl pgrep; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps installs it)" >&2; exit 2; }
done

# The real path: a restarted client names itself by it.
E2E_TMP=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/client-e2e.XXXXXX")" && pwd -P)
APP=$E2E_TMP/app            # the program's folder and the current directory of every start
LOG=$E2E_TMP/platform.log   # the demo platform's request log
SHOTS=$E2E_TMP/shots
mkdir -p "$APP" "$SHOTS"
# Kept when a check fails, next to where the tests ran.
FAILURES=$PWD/e2e-failures-$(basename "$0")
# How long a check waits for what it expects. It ends as soon as it sees it:
# the limit only stops a hang, so it is generous for a loaded machine.
WAIT=60
rm -rf "$FAILURES"

e2e_cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # Every program started from the temporary folder, then the servers.
  # shellcheck disable=SC2046
  demo_kill_tree $(pgrep -f "^$E2E_TMP/" 2>/dev/null)
  demo_kill_tree "${DEMO_PLATFORM_PID:-}" "${DEMO_XVFB_PID:-}"
  if [ "$checks_failed" -gt 0 ]; then
    mkdir -p "$FAILURES"
    cp -r "$SHOTS" "$LOG" "$E2E_TMP"/*.log "$FAILURES"/ 2>/dev/null
    echo "(screenshots and logs of this run: $FAILURES)"
  fi
  rm -rf "$E2E_TMP"
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# A failed check keeps a screenshot of the screen as it was.
e2e_failure_shot() { import -window root "$SHOTS/FAIL-$checks_failed.png" 2>/dev/null; }
CHECK_ON_FAIL=e2e_failure_shot
e2e_finish() { checks_summary; }

# The player's world: home, desktop, settings and a browser that only notes
# what it is asked to open.
e2e_prepare_home() {
  export HOME=$E2E_TMP/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$E2E_TMP/run XDG_STATE_HOME=$HOME/.local/state
  mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$E2E_TMP/bin"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  echo "XDG_DESKTOP_DIR=\"\$HOME/Desktop\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
  OPENED=$E2E_TMP/opened.txt
  : >"$OPENED"
  cat >"$E2E_TMP/bin/e2e-browser" <<EOF
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a" >>"$OPENED"; done
EOF
  chmod +x "$E2E_TMP/bin/e2e-browser"
  ln -s e2e-browser "$E2E_TMP/bin/xdg-open"
  export PATH=$E2E_TMP/bin:$PATH BROWSER=$E2E_TMP/bin/e2e-browser
  # GIO opens addresses with the desktop's default handler for their scheme.
  cat >"$XDG_DATA_HOME/applications/e2e-browser.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=e2e browser
Exec=$E2E_TMP/bin/e2e-browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
EOF
  printf '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
  # No session bus, accessibility bus or sound server to look for.
  export NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS=disabled:
  unset SESSION_MANAGER
}

# e2e_start_world [PLATFORM_OPTION...]: display and demo platform (free port).
e2e_start_world() {
  demo_start_xvfb "$E2E_TMP" || { fail "virtual display"; exit 1; }
  demo_start_platform "$DEMO_PLATFORM" "$LOG" 0 "$@" || { fail "demo platform"; exit 1; }
  PORT=$DEMO_PORT
  ORIGIN=http://127.0.0.1:$PORT
}

# e2e_pack OUT [SED_EXPRESSION...]: the demo skin on this run's port, packed
# into a stripped copy of the client.
e2e_pack() {
  local out=$1
  shift
  demo_pack_client "$CLIENT_BUILD" "$SKINPACK" "$DEMO_SKIN" "$out" "$(demo_port_expression "$PORT")" "$@"
}

# e2e_start_client [ARGUMENT...]: starts $APP/client from $APP; CLIENT_PID.
e2e_start_client() {
  (cd "$APP" && exec "$APP/client" "$@" >>"$E2E_TMP/client.log" 2>&1) &
  CLIENT_PID=$!
}
client_pids() { pgrep -f "^$APP/client( |\$)"; }
client_count() { client_pids | wc -l; }
# A client process other than PID runs, and PID has ended.
replaced_by_new_instance() {
  local old=$1 p
  demo_running "$old" && return 1
  for p in $(client_pids); do [ "$p" != "$old" ] && demo_running "$p" && return 0; done
  return 1
}
process_ended() { ! demo_running "$1"; }
newest_client_pid() { pgrep -n -f "^$APP/client( |\$)"; }

# The request log, read from a mark on: log_mark prints the current mark.
log_mark() { wc -l <"$LOG"; }
log_since() { tail -n +"$(($1 + 1))" "$LOG"; }
log_has() { log_since "$1" | grep -qE -- "$2"; }
# wait_log MARK REGEX TIMEOUT
wait_log() { demo_wait "$3" log_has "$1" "$2"; }
log_count() { log_since "$1" | grep -cE -- "$2"; }

# What the pages reported to /echo since MARK, in the order they saw it:
# "N<TAB>NAME<TAB>TEXT" (decoded).
echo_records() {
  log_since "$1" | LC_ALL=C awk '
    function hexval(c) { return index("0123456789abcdef", tolower(c)) - 1 }
    function decode(s,   out, i, c) {
      out = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "%" && i + 2 <= length(s)) { out = out sprintf("%c", hexval(substr(s, i + 1, 1)) * 16 + hexval(substr(s, i + 2, 1))); i += 2 }
        else if (c == "+") out = out " "
        else out = out c
      }
      return out
    }
    $1 == "GET" && index($2, "/echo?") == 1 {
      query = substr($2, 7); n = split(query, parts, "&"); name = ""; text = ""; seq = 0
      for (i = 1; i <= n; i++) {
        eq = index(parts[i], "="); key = substr(parts[i], 1, eq - 1); value = substr(parts[i], eq + 1)
        if (key == "n") seq = value + 0; else { name = decode(key); text = decode(value) }
      }
      printf "%d\t%s\t%s\n", seq, name, text
    }' | sort -n -k1,1
}
# The reports of page functions only (what the client called), in order: "NAME TEXT".
page_calls() { echo_records "$1" | awk -F '\t' '$2 != "call" && $2 != "loaded" { print $2 " " $3 }'; }
has_echo() { echo_records "$1" | awk -F '\t' -v name="$2" -v text="$3" '$2 == name && index($3, text) == 1 { found = 1 } END { exit !found }'; }
wait_echo() { demo_wait "$4" has_echo "$1" "$2" "$3"; }

shot() { import -window root "$SHOTS/$1.png"; }
