#!/usr/bin/env bash
# Renders the man page as man(1) shows it in a UTF-8 terminal, at several widths, and fails when
# a word is hyphenated (groff's English rules cut French words: "reli‐ure"), when the form feed
# of --text does not read "(\f)", or when the page has no « VOIR AUSSI » naming its neighbours.
# Usage: ManPageRendering.sh PAGE
set -euo pipefail
page=$1
status=0
for width in 60 66 72 78 80 86 94 100; do
  # -k: the page is UTF-8; -P-cbou: plain text, without bold, underline or overstrike.
  text=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -rLL="${width}n" -P-cbou "$page")
  # groff writes a hyphen it adds to cut a word as U+2010; the page's own hyphens are "-".
  if cut=$(grep -n '‐$' <<<"$text"); then
    echo "width $width: words hyphenated at the end of lines:"
    echo "$cut"
    status=1
  fi
done
text=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou "$page")
if ! grep -qF '(\f)' <<<"$text" || grep -qF '(\\f)' <<<"$text"; then
  echo "the form feed does not read (\\f):"
  grep -F '\f' <<<"$text" || true
  status=1
fi
see_also=$(sed -n '/^VOIR AUSSI$/,/^[A-Z]/p' <<<"$text")
for page_name in 'lp(1)' 'lpoptions(1)' 'fc-match(1)' 'enscript(1)' 'a2ps(1)'; do
  if ! grep -qF "$page_name" <<<"$see_also"; then
    echo "VOIR AUSSI does not name $page_name"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "the man page renders without hyphenation, with (\\f) and VOIR AUSSI"
exit "$status"
