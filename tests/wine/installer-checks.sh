# shellcheck shell=bash
# The demo game's installer (DemoGame-setup.exe, packaging/installer.nsi) under Wine:
# silent install, the game started from where it was installed, silent
# uninstall. Sourced by run-wine-tests once its other checks are done (its
# prefix, helpers and counts).
setup=$build/DemoGame-setup.exe
# The installer and the uninstaller run in this machine's locale: the Chinese
# one the client runs in may not be generated here, and without it Wine cannot
# write the start-menu entry's Chinese name.
in_wine_here=("$loader")
users=$WINEPREFIX/drive_c/users/$(id -un)
game_name=演示游戏
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\DemoGame'
uninstall_key() {
  for root in HKCU HKLM; do "${in_wine[@]}" reg query "$root\\$key" /v "$1" 2>/dev/null | tr -d '\r' | grep -E "^ +$1 "; done
}
menu_entries() { find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/$game_name.lnk" 2>/dev/null; }
installed_exe() {
  local folder
  folder=$(uninstall_key InstallLocation | sed -nE 's/^ *InstallLocation +REG_SZ +([A-Za-z]):\\(.*)$/\1:\\\2/p' | head -1)
  [ -n "$folder" ] || return 1
  local drive=${folder%%:*} rest=${folder#*:\\}
  echo "$WINEPREFIX/drive_c/${rest//\\//}/DemoGame.exe" | sed "s#drive_c/#drive_$(tr 'A-Z' 'a-z' <<<"$drive")/#"
}
desktop_links() { find "$users/Desktop/" -maxdepth 1 -iname '*.lnk' -printf '%f\n' 2>/dev/null | sort | tr '\n' ' '; }

if [ ! -f "$setup" ]; then
  fail "the installer was built" "$setup missing"
else
  stop_all
  links_before=$(desktop_links)
  # A failing run is reported by the checks of what it left, not by ending
  # the suite: its status goes into their names.
  install_status=0
  timeout 120 "${in_wine_here[@]}" "$setup" /S >/dev/null 2>&1 || install_status=$?
  "$wineserver" -w || true
  exe=$(installed_exe || true)
  check "silent install (/S, status $install_status): the game in its folder, the uninstall key names it (${exe#"$WINEPREFIX"/})" \
    eval '[ -n "$exe" ] && [ -f "$exe" ] && [ -f "$(dirname "$exe")/uninstall.exe" ] &&
          uninstall_key UninstallString | grep -q "uninstall.exe"'
  check "silent install: a start-menu entry \"$game_name\"" eval '[ -n "$(menu_entries)" ]'
  if [ -n "$exe" ]; then
    start "$exe"
    sleep 10
    # A start-up failure would show its message box (logged) and end the game.
    check "the game starts from its installed folder and runs (no start-up message)" \
      eval 'demo_running "$PID" && [ ! -s "$work/boxes-DemoGame.exe.txt" ]'
    stop_all
  fi
  # The game's start-with-Windows entry as the game writes it (the user's Run
  # value) and as an older build run as administrator wrote it (the machine's).
  run_key='Software\Microsoft\Windows\CurrentVersion\Run'
  run_of() { "${in_wine[@]}" reg query "$1\\$run_key" /v VEZIZ_MediaServer_Console 2>/dev/null | tr -d '\r' | grep -ai 'DemoGame.exe'; }
  location=$(uninstall_key InstallLocation | sed -nE 's/^ *InstallLocation +REG_SZ +(.*)$/\1/p' | head -1 || true)
  for root in HKCU HKLM; do
    "${in_wine[@]}" reg add "$root\\$run_key" /v VEZIZ_MediaServer_Console /d "\"$location\\DemoGame.exe\"" /f >/dev/null 2>&1 || true
  done
  uninstaller=$(dirname "${exe:-/nonexistent}")/uninstall.exe
  uninstall_status=0
  timeout 120 "${in_wine_here[@]}" "$uninstaller" /S >/dev/null 2>&1 || uninstall_status=$?
  "$wineserver" -w || true
  demo_wait 30 eval '[ ! -e "$(dirname "$exe")" ]' || true
  check "silent uninstall (status $uninstall_status): the game's files and folder are gone" eval '[ -n "$exe" ] && [ ! -e "$(dirname "$exe")" ]'
  check "silent uninstall: the start-menu entry is gone" eval '[ -z "$(menu_entries)" ]'
  check "silent uninstall: the uninstall key is gone" eval '[ -z "$(uninstall_key UninstallString)" ]'
  check "silent uninstall: the game's Run values are gone, the user's and the machine's (through --remove-entries)" \
    eval '[ -n "$location" ] && [ -z "$(run_of HKCU)" ] && [ -z "$(run_of HKLM)" ]'
  check "silent uninstall: the game's desktop shortcut is gone, the other program's stays ($(desktop_links))" \
    eval '[ "$(desktop_links)" = "$links_before" ]'
fi
