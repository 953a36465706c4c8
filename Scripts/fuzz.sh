#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, ASan, UBSan) and runs one or all of
# them for a given number of seconds each.
#
#   Scripts/fuzz.sh                  every target, each for its default time
#   Scripts/fuzz.sh GIPFuzzer        one target
#   Scripts/fuzz.sh all 60           every target for 60 seconds each
#
# Defaults: 1200 seconds for the JSON, XML and GIP readers, 600 for the others. New inputs go to
# build-fuzz/fuzz/corpus/<target> (the seeds in Fuzz/corpus stay as they are), findings to
# build-fuzz/fuzz/artifacts/<target>, the output to build-fuzz/fuzz/logs/<target>.log.
# The exit status is 1 when any target found a crash, a hang, a leak or an out-of-memory.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-all}"
seconds="${2:-}"

all_targets=()
for source in Fuzz/*Fuzzer.cpp; do
    all_targets+=("$(basename "$source" .cpp)")
done

if [[ "$target" == "all" ]]; then
    targets=("${all_targets[@]}")
elif [[ -f "Fuzz/$target.cpp" ]]; then
    targets=("$target")
else
    echo "Unknown fuzz target '$target'. Known targets: ${all_targets[*]}" >&2
    exit 2
fi
if [[ -n "$seconds" && ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "SECONDS must be a positive whole number, not '$seconds'." >&2
    exit 2
fi

dictionary_of() {
    case "$1" in
        CompletionDictionaryFuzzer|LDArrayFileFuzzer|NativePackageFuzzer|SourceLibraryManifestFuzzer|WireValueFuzzer|SettingsStoreFuzzer|RegistryDecodersFuzzer)
            echo Fuzz/dictionaries/json.dict ;;
        XMLDocumentationFuzzer)
            echo Fuzz/dictionaries/xml.dict ;;
    esac
}

default_seconds_of() {
    if [[ -n "$(dictionary_of "$1")" || "$1" == GIPFuzzer ]]; then echo 1200; else echo 600; fi
}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

work=build-fuzz/fuzz
status=0
for name in "${targets[@]}"; do
    mkdir -p "$work/corpus/$name" "$work/artifacts/$name" "$work/logs" "Fuzz/corpus/$name"
    options=(-rss_limit_mb=2048 -timeout=5 -print_final_stats=1
             -max_total_time="${seconds:-$(default_seconds_of "$name")}"
             -artifact_prefix="$work/artifacts/$name/")
    dictionary="$(dictionary_of "$name")"
    [[ -n "$dictionary" ]] && options+=(-dict="$dictionary")
    echo "== $name: ${options[*]}"
    if "build-fuzz/bin/$name" "${options[@]}" "$work/corpus/$name" "Fuzz/corpus/$name" \
        >"$work/logs/$name.log" 2>&1; then
        result=passed
    else
        result=FAILED
        status=1
    fi
    stats="$(grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/logs/$name.log" | tr '\n' ' ' || true)"
    echo "== $name $result: $stats"
    [[ "$result" == FAILED ]] && tail -n 40 "$work/logs/$name.log"
done
exit $status
