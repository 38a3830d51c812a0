#!/usr/bin/env bash
# Records what the real backend sends and answers for the page tests' fake (tests/ui/opname/):
#   cmake --build build --target ui_opname fixtures && bash tests/ui/neem_op.sh build
# The recorder answers every request in opname/vragen.json; the page tests, run with
# NORVI_UI_VERZAMEL, add the requests that found no recording. Both run in turn until the tests ask
# nothing new. Commit the changed files of opname/.
set -euo pipefail
hier=$(cd "$(dirname "$0")" && pwd)
bouw=$(cd "${1:?give the build folder}" && pwd)
fixtures=${NORVI_FIXTURES:-$bouw/fixtures}
for ronde in 1 2 3 4 5 6 7 8; do
  "$bouw/tests/ui_opname" "$fixtures" "$hier/opname"
  uit=$(NORVI_UI_VERZAMEL=1 bash "$hier/draai.sh" || true)
  nieuw=$(printf '%s\n' "$uit" | sed -n 's/^\([0-9]*\) requests without a recording$/\1/p')
  if [ "$nieuw" = 0 ]; then
    printf '%s\n' "$uit" | tail -1
    echo "recording complete after $ronde round(s)"
    exit 0
  fi
done
echo "the page tests keep asking for requests without a recording" >&2
exit 1
