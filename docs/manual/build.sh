#!/usr/bin/env bash
# Builds the manual into payloads/Help.pdf with groff's PDF writer (Debian:
# groff). The fixed SOURCE_DATE_EPOCH makes the same source give the same bytes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-1765756800}"
out="${1:-$here/../../payloads/Help.pdf}"
groff -k -ms -Tpdf -P-pa4 "$here/velmora.ms" > "$out.tmp"
mv "$out.tmp" "$out"
