#!/usr/bin/env bash
# Compares the engine zv with Debian's yara on the same rule files:
#   zv deepscan  vs  yara -r -p 2          over /usr/share/mediawiki
#   zv scan      vs  yara -p 2 --scan-list over the same list of script files
# Prints the wall times (best of a few runs, after a warm-up) and the ratios;
# the goal is a ratio of at most 0.8. The CPU seconds (user + system, median of
# the runs) follow, steadier than wall times on a shared machine. zv's figures include the MD5 of every
# detection and all data.db work. Then the engine's peak memory on a few
# decoding bombs (generated here) and on the tree, and the report times.
#   bash bench/zv/run.sh <build dir> [tree]
set -euo pipefail
build=$(cd "${1:?usage: run.sh <build dir> [tree]}" && pwd)
tree=${2:-/usr/share/mediawiki}
top=$(cd "$(dirname "$0")/../.." && pwd)
zv="$build/app/zv"
rules=("$top"/zv/rules/*.yar)
runs=${ZV_BENCH_RUNS:-3}
[[ -x "$zv" ]] || { echo "no engine at $zv: build the zv target first" >&2; exit 1; }
[[ -x "$build/bench/results/results_tool" ]] || { echo "build the results_tool target first" >&2; exit 1; }
command -v yara >/dev/null || { echo "yara is missing: tools/install-deps.sh --tests" >&2; exit 1; }
[[ -d "$tree" ]] || { echo "no tree at $tree" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best wall time in seconds of $runs runs of the command
best() {
  local best_ns="" start end ns
  for ((i = 0; i < runs; i++)); do
    rm -f "$work"/data.db*
    start=$(date +%s%N)
    (cd "$work" && "$@" >/dev/null 2>&1) || true
    end=$(date +%s%N)
    ns=$((end - start))
    if [[ -z "$best_ns" || $ns -lt $best_ns ]]; then best_ns=$ns; fi
  done
  awk -v ns="$best_ns" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# median CPU seconds (user + system) of $runs runs of the command
cpu() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$work"/data.db*
    (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" >/dev/null 2>&1) || true
    times+=("$(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# The script files a normal scan looks at (the engine's extension list).
find "$tree" -type f -regextype posix-extended -iregex \
  '.*\.(php[2-8]?|pht|phtm|phtml|phps|phar|inc|module|jspx?|jspf|jsw|jsv|jhtml|aspx?|asa|asax|ascx|ashx|asmx|axd|cer|cdx|cshtml|vbhtml|soap|cfml?|cfc|cgi|pl|shtml|stm)' \
  | sort > "$work/scripts.txt"
mapfile -t scripts < "$work/scripts.txt"
files_all=$(find "$tree" -type f | wc -l)

echo "tree: $tree ($files_all files, ${#scripts[@]} script files), $(nproc) cores, best of $runs runs"
echo "rules: ${rules[*]##*/}"

# warm the page cache so both sides read from memory
cat "${scripts[@]}" >/dev/null
find "$tree" -type f -exec cat {} + >/dev/null 2>&1 || true

yara_deep=$(best yara -r -p 2 "${rules[@]}" "$tree")
yara_deep_nofollow=$(best yara -r -N -p 2 "${rules[@]}" "$tree")
zv_deep=$(best "$zv" deepscan "$tree")
yara_list=$(best yara -p 2 --scan-list "${rules[@]}" "$work/scripts.txt")
zv_list=$(best "$zv" scan "${scripts[@]}")

printf '%-44s %8s s\n' "yara -r -p 2 (baseline)" "$yara_deep"
printf '%-44s %8s s\n' "yara -r -N -p 2 (links not followed)" "$yara_deep_nofollow"
printf '%-44s %8s s   ratio %s (vs -N: %s)\n' "zv deepscan" "$zv_deep" "$(ratio "$zv_deep" "$yara_deep")" \
  "$(ratio "$zv_deep" "$yara_deep_nofollow")"
printf '%-44s %8s s\n' "yara -p 2 --scan-list scripts (baseline)" "$yara_list"
printf '%-44s %8s s   ratio %s\n' "zv scan scripts" "$zv_list" "$(ratio "$zv_list" "$yara_list")"
if [[ -x /usr/bin/time ]]; then
  yara_deep_cpu=$(cpu yara -r -p 2 "${rules[@]}" "$tree")
  zv_deep_cpu=$(cpu "$zv" deepscan "$tree")
  yara_list_cpu=$(cpu yara -p 2 --scan-list "${rules[@]}" "$work/scripts.txt")
  zv_list_cpu=$(cpu "$zv" scan "${scripts[@]}")
  printf '%-44s %8s s   zv %s s, ratio %s\n' "CPU yara -r -p 2 / zv deepscan" "$yara_deep_cpu" "$zv_deep_cpu" \
    "$(ratio "$zv_deep_cpu" "$yara_deep_cpu")"
  printf '%-44s %8s s   zv %s s, ratio %s\n' "CPU yara --scan-list / zv scan" "$yara_list_cpu" "$zv_list_cpu" \
    "$(ratio "$zv_list_cpu" "$yara_list_cpu")"
fi

# Peak memory (the engine's own ru_maxrss): on a tree and on a few decoding
# bombs, small PHP files whose nested gzinflate(base64_decode()) layers unfold
# to 64 texts of 8 MiB each. The goal is under 256 MiB for any input.
peak() {
  rm -f "$work"/data.db*
  (cd "$work" && ZV_REPORT_PEAK=1 "$@" 2>&1 >/dev/null) | sed -n 's/^zv: peak memory \([0-9]*\) KiB$/\1/p' |
    awk '{ printf "%.1f", $1 / 1024 }'
}
mkdir -p "$work/bombs"
for seed in 1 2 3; do
  python3 - "$seed" > "$work/bombs/bomb$seed.php" <<'PY'
import base64, random, sys, zlib
def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()
rnd = random.Random(int(sys.argv[1]))
noise = base64.b64encode(bytes(rnd.getrandbits(8) for _ in range(4500)))
inner = (b"<?php /* " + noise + b" */ eval(gzinflate(base64_decode('" +
         base64.b64encode(deflate(b"echo 1;\n")) + b"')));\n" + b"$a = 1;\n" * (1024 * 1024))
call = b"eval(gzinflate(base64_decode('" + base64.b64encode(deflate(inner)) + b"')));\n"
middle = b"<?php\n" + call * 64
sys.stdout.write("<?php eval(gzinflate(base64_decode('%s'))); ?>\n" % base64.b64encode(deflate(middle)).decode())
PY
done
bomb_size=$(du -k "$work/bombs/bomb1.php" | cut -f1)
printf '%-44s %8s MiB (goal < 256)\n' "zv deepscan peak, 1 bomb (${bomb_size} KB)" "$(peak "$zv" deepscan "$work/bombs/bomb1.php")"
printf '%-44s %8s MiB (goal < 256)\n' "zv deepscan peak, 3 bombs" "$(peak "$zv" deepscan "$work/bombs")"
printf '%-44s %8s MiB (goal < 256)\n' "zv deepscan peak, ${tree}" "$(peak "$zv" deepscan "$tree")"
printf '%-44s %8s MiB (goal < 256)\n' "zv scan peak, ${tree}" "$(peak "$zv" scan "$tree")"

# Reports of a large result set: the front end waits at most 30 s for one.
rm -f "$work"/data.db*
"$build/bench/results/results_tool" fill "$work/data.db" 5000 PHPEvalBackdoor \
  "一句话后门，会执行外部提交的任意代码，请立即删除该文件"
for format in pdf doc csv; do
  start=$(date +%s%N)
  (cd "$work" && "$zv" report -t "$format" -o "$work/report" >/dev/null 2>&1)
  end=$(date +%s%N)
  printf '%-44s %8s s   (limit 30 s)\n' "zv report -t $format, 5000 detections" \
    "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')"
done
