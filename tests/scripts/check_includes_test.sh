#!/usr/bin/env bash
# The include check on small trees: each kind of fault is found and named,
# and a tree that keeps every rule passes. Usage: check_includes_test.sh
# <check_includes.py>
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree whose every include points down: lib, shell, two subsystems (one
# using the other), browse with the main window, and the application.
base() {
  rm -rf "$work/main"
  mkdir -p "$work/main"/{lib/database,shell,documents,admin,reports,xtm,browse,app}
  echo '#include "neighbour.h"' >"$work/main/lib/database/store.cpp"
  : >"$work/main/lib/database/neighbour.h"
  echo '#include "lodestore.h"' >"$work/main/shell/seam.h"
  echo '#include "shell/seam.h"' >"$work/main/admin/rights_dialog.cpp"
  printf '#include "admin/rights_dialog.h"\n#include "shell/seam.h"\n' >"$work/main/documents/list.cpp"
  printf '#include "browse/main_frame.h"\n#include "documents/list.h"\n' >"$work/main/browse/panes.cpp"
  echo '#include "browse/panes.h"' >"$work/main/browse/main_frame.cpp"
  echo '#include "browse/start.h"' >"$work/main/app/app.cpp"
}

# expect <case> <expected status> <expected text, or empty>
expect() {
  local output status
  output=$(python3 "$check" "$work" 2>&1)
  status=$?
  if [ "$status" -ne "$2" ] || { [ -n "$3" ] && ! grep -qF -- "$3" <<<"$output"; }; then
    echo "FAIL $1: status $status, output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

base
expect "a tree that keeps the rules" 0 ""

base
echo '#include "browse/main_frame.h"' >>"$work/main/app/app.cpp"
expect "the application names the main window" 1 \
  'main/app/app.cpp: includes "browse/main_frame.h"'

base
echo '#include "browse/main_frame.h"' >>"$work/main/documents/list.cpp"
expect "a subsystem names the main window" 1 \
  'main/documents/list.cpp: includes "browse/main_frame.h"'

base
echo '#include "browse/panes.h"' >>"$work/main/xtm/writer.cpp"
expect "a subsystem includes the main window's folder" 1 \
  'main/xtm/writer.cpp: includes "browse/panes.h": main/browse is above main/xtm'

base
echo '#include "documents/list.h"' >>"$work/main/shell/seam.cpp"
expect "the shell includes a subsystem" 1 \
  'main/shell/seam.cpp: includes "documents/list.h": main/documents is above main/shell'

base
echo '#include "app/app.h"' >>"$work/main/browse/panes.cpp"
expect "the main window includes the application" 1 \
  'main/browse/panes.cpp: includes "app/app.h": main/app is above main/browse'

base
echo '#include "reports/generator.h"' >>"$work/main/admin/rights_dialog.cpp"
echo '#include "documents/list.h"' >>"$work/main/reports/generator.cpp"
expect "three subsystems in a circle" 1 \
  'folders in a circle: main/admin, main/documents, main/reports'

base
echo '#include "reports/tree.h"' >"$work/main/reports/edition.cpp"
echo '#include "reports/edition.h"' >"$work/main/reports/tree.cpp"
expect "two files of a subsystem in a circle" 1 \
  'files in an include circle: main/reports/edition includes reports/tree; main/reports/tree includes reports/edition'

# The preprocessor takes spaces before and after the "#".
for spelling in '  #include' '# include' ' #  include'; do
  base
  echo "$spelling \"browse/main_frame.h\"" >>"$work/main/documents/list.cpp"
  expect "an include written as '$spelling'" 1 \
    'main/documents/list.cpp: includes "browse/main_frame.h"'
done

[ "$failures" -eq 0 ] && echo "every case passed"
exit $((failures > 0))
