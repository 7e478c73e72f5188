#!/usr/bin/env bash
# The catalog check against small catalogs of a two-message template: it
# passes a complete one and fails each kind of gap, naming the message.
# Usage: check_catalog_test.sh MSGMERGE
set -uo pipefail
msgmerge=$1
check="$(dirname "$0")/check_catalog.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header='msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"
'
cat >"$work/template.pot" <<'POT'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "Open"
msgstr ""

msgid "%d file"
msgid_plural "%d files"
msgstr[0] ""
msgstr[1] ""
POT

open='msgid "Open"
msgstr "Ouvrir"'
plural='msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d fichier"
msgstr[1] "%d fichiers"'

failures=0
# expect: pass, or the text the check must print for the gap.
check_case() {
  local name=$1 expect=$2 body=$3 catalog_header=${4-$header}
  printf '%s\n%s\n' "$catalog_header" "$body" >"$work/fr.po"
  local output status
  output=$(bash "$check" "$msgmerge" "$work/template.pot" "$work/fr.po" 2>&1)
  status=$?
  if [ "$expect" = pass ]; then
    [ $status -eq 0 ] && return
  elif [ $status -ne 0 ] && grep -qF -- "$expect" <<<"$output"; then
    return
  fi
  echo "FAILED: $name (exit $status, expected $expect):"
  echo "$output"
  failures=$((failures + 1))
}

check_case "complete" pass "$open

$plural"
check_case "a translation over several lines" pass 'msgid "Open"
msgstr ""
"Ouv"
"rir"

'"$plural"
check_case "messages beyond the template" pass "$open

$plural

msgid \"Gone\"
msgstr \"Parti\""
check_case "a message missing" '"Open": untranslated' "$plural"
check_case "a message untranslated" '"Open": untranslated' 'msgid "Open"
msgstr ""

'"$plural"
check_case "a fuzzy message" '"Open": marked fuzzy' '#, fuzzy
msgid "Open"
msgstr "Ouvrir"

'"$plural"
check_case "a fuzzy message among other flags" '"Open": marked fuzzy' '#, c-format, fuzzy
msgid "Open"
msgstr "Ouvrir"

'"$plural"
check_case "a plural form empty" '"%d file": untranslated' "$open"'

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d fichier"
msgstr[1] ""'
check_case "a plural form missing" '"%d file": has 1 of its 2 plural forms' "$open"'

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d fichier"'
check_case "no plural forms declared" 'declares no Plural-Forms' "$open

$plural" 'msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
'
# A catalog msgmerge cannot read is refused with its complaint, not read
# as a catalog of no messages.
check_case "a catalog msgmerge cannot read" 'fr.po:' 'msgid "Open"
msgstr "Ouvrir

'"$plural"

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
