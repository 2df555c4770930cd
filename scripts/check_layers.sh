#!/usr/bin/env bash
# The layers include downwards only (app -> content -> game -> engine). Prints every include that points
# upwards as file:line: the include, and fails when there is one.
set -u
cd "$(dirname "$0")/.."
root=${1:-src}

# layer folder, then the folders above it that it must not include
rules=(
  "engine game/ content/ app/"
  "game content/ app/"
  "content app/"
)

bad=0
for rule in "${rules[@]}"; do
  layer=${rule%% *}
  [ -d "$root/$layer" ] || continue
  pattern=$(printf '%s\n' ${rule#* } | sed 's|/$||' | paste -sd'|')
  # #include "x/..." or #include <x/...>, with any spacing after the #
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    echo "$file:$line: $(echo "$text" | sed 's/^[[:space:]]*//')"
    bad=1
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)/" "$root/$layer" \
             --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' || true)
done

if [ "$bad" -ne 0 ]; then
  echo "check_layers: includes above point upwards; the layers are app -> content -> game -> engine" >&2
  exit 1
fi
echo "check_layers: every include points downwards"
