# shellcheck shell=bash
# Shell functions shared by scripts/run-demo, scripts/demo-tour and the
# end-to-end tests (tests/e2e): packing a skinned client, a private virtual
# display, the demo platform, waiting and looking at windows. Source it from bash.

# demo_append_skin EXE SKINPACK SKIN_DIR OUT [SED_EXPRESSION...]
# Packs SKIN_DIR and appends it to a copy of EXE (which must end at its image:
# stripped), written to OUT. Each sed expression edits cg.txt on the way (read
# as UTF-8: the file itself is GBK).
demo_append_skin() {
  local exe=$1 skinpack=$2 skin=$3 out=$4
  shift 4
  local work
  work=$(mktemp -d "${TMPDIR:-/tmp}/demo-pack.XXXXXX") || return 1
  cp -r "$skin" "$work/skin"
  if [ $# -gt 0 ]; then
    local expressions=()
    for e in "$@"; do expressions+=(-e "$e"); done
    iconv -f GBK -t UTF-8 "$skin/config/cg.txt" | sed -E "${expressions[@]}" |
      iconv -f UTF-8 -t GBK >"$work/skin/config/cg.txt" || { rm -rf "$work"; return 1; }
  fi
  "$skinpack" build "$work/skin" -o "$work/skin.zip" >/dev/null &&
    "$skinpack" append "$exe" "$work/skin.zip" -o "$out.new" >/dev/null &&
    chmod 755 "$out.new" && mv -f "$out.new" "$out"
  local status=$?
  rm -rf "$work" "$out.new"
  return $status
}

# demo_pack_client CLIENT SKINPACK SKIN_DIR OUT [SED_EXPRESSION...]
# The same for the Linux client as built: a stripped copy takes the package
# (an executable with bytes after its image, its symbols, cannot).
demo_pack_client() {
  local stripped
  stripped=$(mktemp "${TMPDIR:-/tmp}/demo-client.XXXXXX") || return 1
  strip -o "$stripped" "$1" && demo_append_skin "$stripped" "${@:2}"
  local status=$?
  rm -f "$stripped"
  return $status
}

# The sed expression that points a copy of the demo skin at another port.
demo_port_expression() { printf 's/127\\.0\\.0\\.1:18765/127.0.0.1:%s/g; s/^(port[[:space:]]*=[[:space:]]*)18765/\\1%s/I\n' "$1" "$1"; }

# demo_wait TIMEOUT_SECONDS COMMAND...: runs COMMAND every 0.1 s until it
# succeeds (0) or the time is up (1).
demo_wait() {
  local deadline=$(( $(date +%s%N) + ${1%.*} * 1000000000 ))
  shift
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# demo_start_xvfb DIR: a private virtual display of 1920x1080 (Xvfb picks a free
# number); sets DISPLAY and DEMO_XVFB_PID.
demo_start_xvfb() {
  local dir=$1
  rm -f "$dir/xvfb.display"
  Xvfb -displayfd 7 -screen 0 1920x1080x24 -nolisten tcp -noreset 7>"$dir/xvfb.display" >/dev/null 2>"$dir/xvfb.log" &
  DEMO_XVFB_PID=$!
  if ! demo_wait 15 test -s "$dir/xvfb.display"; then
    echo "Xvfb did not start (see $dir/xvfb.log)" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$dir/xvfb.display")"
  export DISPLAY
}

# demo_display_works: true when $DISPLAY names a display that answers.
demo_display_works() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xwininfo >/dev/null 2>&1; then
    timeout 5 xwininfo -root >/dev/null 2>&1
  else
    timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
  fi
}

# demo_start_platform SERVER LOG PORT [OPTION...]: starts the demo platform and
# waits for it to serve; sets DEMO_PLATFORM_PID and DEMO_PORT (the port it
# listens on: PORT 0 picks a free one).
demo_start_platform() {
  local server=$1 log=$2 port=$3
  shift 3
  "$server" --port "$port" "$@" >"$log" 2>&1 &
  DEMO_PLATFORM_PID=$!
  demo_wait 15 demo__serving "$log" || true
  DEMO_PORT=$(sed -n 's#^demo-platform: serving http://127\.0\.0\.1:\([0-9]*\)/login$#\1#p' "$log" | head -n 1)
  if [ -z "$DEMO_PORT" ]; then
    echo "the demo platform did not start: $(head -c 300 "$log")" >&2
    return 1
  fi
}
demo__serving() { grep -q '^demo-platform: serving ' "$1" || ! demo_running "$DEMO_PLATFORM_PID"; }

# demo_windows NAME_REGEX: one line "id width height x y" per viewable window
# whose name matches.
demo_windows() {
  local id WINDOW X Y WIDTH HEIGHT SCREEN
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    [ -n "${WIDTH:-}" ] && echo "$id $WIDTH $HEIGHT $X $Y"
    WIDTH=
  done
}

# demo_window NAME_REGEX MIN_WIDTH MAX_WIDTH: the first viewable window of that
# name whose width lies in the range ("id width height x y"); fails when none.
demo_window() {
  local line
  line=$(demo_windows "$1" | awk -v lo="$2" -v hi="$3" '$2 >= lo && $2 <= hi { print; exit }')
  [ -n "$line" ] && echo "$line"
}

# demo_skin_value CG_TXT SECTION KEY: a value of a GBK cg.txt, as UTF-8. awk
# reads to the end: leaving early could end the pipe with SIGPIPE (pipefail).
demo_skin_value() {
  iconv -f GBK -t UTF-8 "$1" | tr -d '\r' | awk -v section="[$2]" -v key="$3" '
    /^\[/ { inside = (tolower($0) == tolower(section)); next }
    inside {
      i = index($0, "="); if (i == 0) next
      name = substr($0, 1, i - 1); gsub(/[ \t]/, "", name)
      if (tolower(name) == tolower(key)) { value = substr($0, i + 1); sub(/^[ \t]+/, "", value); sub(/[ \t]+$/, "", value); if (!found) print value; found = 1 }
    }'
}

# demo_button_center CG_TXT TYPE WINDOW_X WINDOW_Y WINDOW_WIDTH: the centre of the
# first toolbar button of TYPE in a window that fills its work area (x counts
# from the right edge, as every demo button but the server list does).
demo_button_center() {
  local cg=$1 type=$2 wx=$3 wy=$4 ww=$5 i count
  count=$(demo_skin_value "$cg" global gameButtonCount)
  for ((i = 1; i <= count; i++)); do
    [ "$(demo_skin_value "$cg" "gamebutton$i" type)" = "$type" ] || continue
    local x y image w h
    x=$(demo_skin_value "$cg" "gamebutton$i" x)
    y=$(demo_skin_value "$cg" "gamebutton$i" y)
    image=$(demo_skin_value "$cg" "gamebutton$i" image)
    w=$(demo_skin_value "$cg" "gamePic$image" width)
    h=$(demo_skin_value "$cg" "gamePic$image" height)
    echo "$((wx + ww + x + w / 2)) $((wy + y + h / 2)) $((wx + ww + x)) $((wy + y)) $w $h"
    return 0
  done
  return 1
}

# demo_crop FILE WIDTHxHEIGHT+X+Y: a screenshot of part of the screen.
demo_crop() { import -window root -crop "$2" +repage "$1"; }

# demo_differing_pixels A B: how many pixels differ.
demo_differing_pixels() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null)
  printf '%.0f\n' "${n%% *}" 2>/dev/null || echo 999999
}

# demo_pixel_brightness FILE X Y: the largest of the pixel's red, green and blue (0-255).
demo_pixel_brightness() {
  convert "$1" -crop "1x1+$2+$3" +repage -format '%[fx:int(255*max(r,max(g,b)))]' info:
}

# demo_point_brighter X Y LEVEL: the screen's pixel there has a red, green or
# blue above LEVEL (0-255).
demo_point_brighter() {
  local b
  b=$(import -window root -crop "1x1+$1+$2" +repage png:- 2>/dev/null |
    convert png:- -format '%[fx:int(255*max(r,max(g,b)))]' info: 2>/dev/null)
  [ "${b:-0}" -gt "$3" ]
}
# demo_point_lit X Y: not black there (a page has been drawn).
demo_point_lit() { demo_point_brighter "$1" "$2" 10; }

# demo_urldecode TEXT
demo_urldecode() { local s=${1//+/ }; printf '%b' "${s//%/\\x}"; }

# demo_kill_tree PID...: ends these processes and their children (TERM, then KILL).
demo_kill_tree() {
  local pids=() p
  for p in "$@"; do
    [ -n "$p" ] || continue
    pids+=("$p")
    # shellcheck disable=SC2207
    pids+=($(pgrep -P "$p" 2>/dev/null))
  done
  [ ${#pids[@]} -gt 0 ] || return 0
  kill "${pids[@]}" 2>/dev/null
  local alive=1
  for _ in $(seq 1 30); do
    alive=0
    for p in "${pids[@]}"; do demo_running "$p" && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  [ $alive -eq 0 ] || kill -9 "${pids[@]}" 2>/dev/null
  # Collect those that were this shell's children (the others are not ours to wait for).
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  return 0
}

# demo_running PID: the process exists and has not ended (a zombie has).
demo_running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# The checks of the end-to-end and Wine runners: one line per outcome ("PASS
# what", "FAIL what: why"), counted in checks_passed and checks_failed, and the
# closing count line. CHECK_ON_FAIL, when set, is run after each failure (a
# runner's screenshot, say).
checks_passed=0
checks_failed=0
pass() { checks_passed=$((checks_passed + 1)); echo "PASS $1"; }
fail() {
  checks_failed=$((checks_failed + 1))
  echo "FAIL $1${2:+: $2}"
  if [ -n "${CHECK_ON_FAIL:-}" ]; then "$CHECK_ON_FAIL"; fi
  return 0
}
# check NAME COMMAND...: one line for the outcome of COMMAND.
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
# checks_summary [WHAT]: "N passed, N failed" (and what ran); fails when any failed.
checks_summary() {
  echo "$checks_passed passed, $checks_failed failed${1:+ ($1)}"
  [ "$checks_failed" -eq 0 ]
}
