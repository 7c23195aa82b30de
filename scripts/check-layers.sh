#!/usr/bin/env bash
# Checks the arrows between the libraries of src/: every include names its library from the one
# include root, and each folder includes only the folders below it:
#   core/io <- core/listing <- core/settings <- core/paging <- pdf <- app <- app/qt <- {cli, ui}
#   core/listing <- core/syntax <- core/paging (the lexer, beside the settings)
#   core <- app/vcs <- {cli, ui} (the comparison with a git revision, plain C++ on libgit2)
#   app <- app/print <- cli: printing without a window, which nothing below the front ends knows
#   core/listing <- core/syntax <- core/paging (the lexer, beside the settings)
#   ui/platform <- ui/dialogs <- ui/shell; cli and ui never include each other.
# Plain C++ folders (core, pdf, app, app/print and app/vcs, cli's option table) include no Qt header.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders that each folder may include, itself first.
allowed() {
  case "$1" in
    core/io) echo "core/io" ;;
    core/listing) echo "core/listing core/io" ;;
    core/syntax) echo "core/syntax core/listing core/io" ;;
    core/settings) echo "core/settings core/listing core/io" ;;
    core/paging) echo "core/paging core/settings core/syntax core/listing core/io" ;;
    pdf) echo "pdf core" ;;
    app) echo "app/[A-Za-z]*\.h pdf core" ;;
    app/qt) echo "app pdf core" ;;
    app/print) echo "app/print app/[A-Za-z]*\.h pdf core" ;;
    app/vcs) echo "app/vcs core" ;;
    cli) echo "cli app pdf core" ;;
    ui/platform) echo "ui/platform app pdf core" ;;
    ui/dialogs) echo "ui/dialogs ui/platform app pdf core" ;;
    ui/shell) echo "ui app pdf core" ;;
    .) echo "cli ui app pdf core" ;; # main.cpp links the window directly on Windows
    *) return 1 ;;
  esac
}

status=0
while IFS= read -r file; do
  folder=$(dirname "${file#src/}")
  if ! patterns=$(allowed "$folder"); then
    echo "check-layers: $file is in no known library folder"
    status=1
    continue
  fi
  while IFS= read -r include; do
    ok=0
    for pattern in $patterns; do
      # A folder's own headers, or a header of a folder below it.
      if [[ $include =~ ^${pattern}/ || ( $pattern == "app/[A-Za-z]*\.h" && $include =~ ^app/[A-Za-z]*\.h$ ) ]]; then
        ok=1
        break
      fi
    done
    # Headers found beside the sources of the resources (res/) and generated ones.
    [[ $include != */* ]] && ok=1
    if [ $ok -eq 0 ]; then
      echo "check-layers: $file includes \"$include\", which $folder may not"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  case "$folder" in
    core/* | pdf | app | app/print | app/vcs)
      if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
        echo "check-layers: $file is plain C++ and includes a Qt header"
        status=1
      fi
      ;;
  esac
done < <(git ls-files 'src/*.h' 'src/*.cpp')
if [ $status -eq 0 ]; then
  echo "check-layers: every include follows the arrows"
fi
exit $status
