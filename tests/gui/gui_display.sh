#!/usr/bin/env bash
# The screen the GUI cases run on: gui_display.sh start|stop PREFIX
# `start` gives the prefix an X server of its own, never the display that the rest of a test
# run shares (other tests' windows would show over the wizard in its pictures), and makes
# the prefix show its windows in a Wine virtual desktop: there Wine draws the frames and
# title bars itself, which on a bare X server without a window manager nobody draws. Wine's
# Marlett (Debian: fonts-wine), whose glyphs are the title bar's buttons and the check
# marks, goes into the prefix's font folder, where this Wine looks for fonts. Its other
# fonts stay out: with its Tahoma and MS Sans Serif the wizard's pages (MS Sans Serif 8)
# no longer fit the sheet that Wine sizes in Tahoma, a picture of Wine's fonts, not ours.
# `stop` ends the prefix's Wine server and the X server.
set -euo pipefail
action=$1
prefix=$2
cmake_dir=$(cd "$(dirname "$0")/../../cmake" && pwd)
case $action in
  start)
    # A Wine server left from an earlier run would keep the display it started with.
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    bash "$cmake_dir/xvfb.sh" own "$prefix.display"
    "$cmake_dir/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\Explorer' /v Desktop \
      /d Default /f >/dev/null
    "$cmake_dir/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\Explorer\Desktops' \
      /v Default /d 1280x1024 /f >/dev/null
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
      ln -sf /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
    fi
    # The desktop is made when the Wine server starts: the next program must start a new one.
    WINEPREFIX=$prefix wineserver -w
    ;;
  stop)
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    bash "$cmake_dir/xvfb.sh" stop "$prefix.display"
    ;;
esac
