#!/usr/bin/env bash
# The README's pictures of the wizard, made on demand (target readme_pictures), not by the
# tests: readme_pictures.sh PREFIX DRIVER.exe TOOL.exe IMAGES_FOLDER
# The driver's tour walks every page and dialog once on the GUI cases' kind of screen (an X
# server of its own, a Wine virtual desktop, see gui_display.sh) in a prefix of its own;
# each picture is written small into IMAGES_FOLDER as wizard-NAME.png.
set -euo pipefail
prefix=$1
driver=$2
tool=$3
images=$4
here=$(cd "$(dirname "$0")" && pwd)
shots=$(mktemp -d "${TMPDIR:-/tmp}/zuz-readme-pictures.XXXXXX")
trap 'bash "$here/gui_display.sh" stop "$prefix"; rm -rf "$shots"' EXIT

bash "$here/gui_display.sh" start "$prefix"
"$here/../../cmake/wine-run.sh" "$prefix" "$driver" readme_tour "$tool" "$shots"

mkdir -p "$images"
for name in welcome customize files rename primary runtime extension caution location \
  progress created error-log-notice; do
  shot=$(find "$shots" -name "readme_tour-*-readme-$name.png" | sort | tail -n 1)
  if [ -z "$shot" ]; then
    echo "readme_pictures: the tour took no picture \"$name\"" >&2
    exit 1
  fi
  python3 "$here/shrink_png.py" "$shot" "$images/wizard-$name.png"
  echo "readme_pictures: wizard-$name.png, $(stat -c %s "$images/wizard-$name.png") bytes"
done
