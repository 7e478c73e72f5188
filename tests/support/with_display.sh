#!/usr/bin/env bash
# Runs a command under a virtual display of its own. Window tests run in
# parallel; on a shared display they would take the focus and the paints from
# one another.
set -u
# GTK would load the OpenGL drivers (and the compiler library beneath them)
# to choose its visuals on every start, a tenth of each window test; the
# tests draw nothing with OpenGL.
export GDK_GL=disable
# The build lists each program's tests, which needs no display.
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac
# Under ctest with a resource spec (scripts/test.sh), the display is one of a
# pool started once, lent to one test at a time.
if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" ]; then
  id=${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}
  id=${id%%,*}
  DISPLAY=":$id" exec "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.02
done
if [ ! -s "$dir/display" ]; then
  echo "with_display: Xvfb did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
