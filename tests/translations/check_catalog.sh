#!/usr/bin/env bash
# Fails, naming each one, when a catalog lacks the translation of a message
# of the template: the message is missing, untranslated, marked fuzzy, or
# one of its plural forms is missing or empty.
# Usage: check_catalog.sh MSGMERGE TEMPLATE CATALOG
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 MSGMERGE TEMPLATE CATALOG" >&2
  exit 2
fi
msgmerge=$1
template=$2
catalog=$3

# The catalog's translations of exactly the template's messages: what it
# lacks comes out untranslated, what it holds beyond them obsolete, and no
# translation is guessed from a similar message.
merged=$("$msgmerge" --quiet --no-fuzzy-matching --no-wrap -o - "$catalog" "$template")

awk -v catalog="$catalog" '
# The contents of the quoted string on a line.
function quoted(line) {
  sub(/^[^"]*"/, "", line)
  sub(/"[ \t]*$/, "", line)
  return line
}
# A string spans its first line and the quoted lines that follow it.
function close_field() {
  if (field == "msgstr") {
    ++forms
    if (value == "")
      empty = 1
    if (msgid == "" && !plural)
      header = value
  }
  if (field == "msgid")
    msgid = value
  field = value = ""
}
function finish(   reason) {
  close_field()
  if (!entry)
    return
  if (msgid == "" && !plural) {
    if (match(header, /nplurals=[0-9]+/))
      nplurals = substr(header, RSTART + 9, RLENGTH - 9) + 0
  } else {
    ++messages
    reason = ""
    if (fuzzy)
      reason = "marked fuzzy"
    else if (empty)
      reason = "untranslated"
    else if (plural && nplurals == 0)
      reason = "a plural, but the catalog declares no Plural-Forms"
    else if (plural && forms < nplurals)
      reason = "has " forms " of its " nplurals " plural forms"
    if (reason != "") {
      ++missing
      printf "%s: \"%s\": %s\n", catalog, msgid, reason
    }
  }
  entry = fuzzy = plural = forms = empty = 0
  msgid = header = ""
}
/^#~/ { next }
/^[ \t]*$/ { finish(); next }
/^#,/ {
  flags = "," substr($0, 3) ","
  gsub(/[ \t]/, "", flags)
  if (index(flags, ",fuzzy,"))
    fuzzy = 1
  entry = 1
  next
}
/^#/ { entry = 1; next }
/^"/ { value = value quoted($0); next }
{
  close_field()
  entry = 1
  if ($1 == "msgid")
    field = "msgid"
  else if ($1 == "msgid_plural")
    plural = 1
  else if ($1 ~ /^msgstr(\[[0-9]+\])?$/)
    field = "msgstr"
  value = quoted($0)
}
END {
  finish()
  if (missing) {
    printf "%s: %d of %d messages lack a translation\n", catalog, missing, messages
    exit 1
  }
  printf "%s: all %d messages translated\n", catalog, messages
}
' <<<"$merged"
