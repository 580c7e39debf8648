#!/bin/bash
# Checks the direction of dependencies between the source folders (docs/ARCHITECTURE.md): a
# folder may include headers of, and link libraries of, its own layer and the layers below it,
# never one above. Usage: tools/check-layers.sh [source-root]. Prints every breach; exit 1 if any.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# Lowest first. app/resources is data only (pictures, style sheet, catalogue) and sits at the
# bottom: any layer may link it. zv is the engine program: it sees the contract alone.
layers=(app/resources contract zv platform store engine online widgets screens app)
declare -A rank target_rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
target_rank=([qzv_resources]=${rank[app/resources]} [qzv_contract]=${rank[contract]}
  [qzv_engine_contract]=${rank[contract]} [zv_core]=${rank[zv]} [qzv_platform]=${rank[platform]}
  [qzv_store]=${rank[store]} [qzv_engine]=${rank[engine]} [qzv_online]=${rank[online]}
  [qzv_widgets]=${rank[widgets]} [qzv_screens]=${rank[screens]} [qzv_app]=${rank[app]})

# The folder of a file: the longest layer name its path starts with.
layer_of() {
  local best=""
  for l in "${layers[@]}"; do
    [[ $1 == "$l"/* && ${#l} -gt ${#best} ]] && best=$l
  done
  echo "$best"
}

# Where each header lies. The engine's contract header lies in engine/ but is the contract's.
declare -A header_layer
while IFS= read -r file; do
  name=${file##*/}
  l=$(layer_of "$file")
  header_layer[$name]=$l
done < <(find "${layers[@]}" -name '*.h' -type f | sort)

breaches=0
for l in "${layers[@]}"; do
  while IFS= read -r file; do
    [[ $(layer_of "$file") == "$l" ]] || continue # a file of a nested layer is checked there
    while IFS= read -r name; do
      h=${header_layer[$name]:-}
      [[ -n $h ]] || continue
      if (( rank[$h] > rank[$l] )); then
        echo "$file includes $name of $h/, a higher layer than $l/"
        breaches=$((breaches + 1))
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | sed 's|.*/||')
  done < <(find "$l" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

  cmake="$l/CMakeLists.txt"
  [[ -f $cmake ]] || continue
  for target in $(tr -s ' \t()\n' '\n' < "$cmake" | grep -E '^(qzv_[a-z_]+|zv_core)$' | sort -u); do
    t=${target_rank[$target]:-}
    [[ -n $t ]] || continue
    if (( t > rank[$l] )); then
      echo "$cmake uses $target, a library of a higher layer than $l/"
      breaches=$((breaches + 1))
    fi
  done
done

if (( breaches > 0 )); then
  echo "$breaches breaches of the layer order: ${layers[*]}"
  exit 1
fi
echo "layers in order: ${layers[*]}"
