#!/usr/bin/env bash
# Sets the capability wire codec against CPython's json and base64 on the same records: a
# 768 KiB write payload encoded and a 1 MiB read reply decoded. Prints milliseconds and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
bench="$build/bin/DidirOdizuBenchmarks"
[ -x "$bench" ] || { echo "build DidirOdizuBenchmarks first" >&2; exit 1; }

ours=$("$bench" --benchmark_filter='EncodeWritePayload768KiB|DecodeReadReply1MiB' --benchmark_format=csv 2>/dev/null |
  awk -F, '/WritePayload|ReadReply/ { gsub(/"/, "", $1); print $1, $3 }')
python=$(python3 - <<'PY'
import base64, json, random, timeit
random.seed(1)
write = random.randbytes(768 * 1024)
read = random.randbytes(1024 * 1024)
def encode():
    return json.dumps({"identifier": "0f8fad5b-d9cb-469f-a165-70867728950e", "relativePath": "notes/today.bin",
                       "data": base64.b64encode(write).decode()}, separators=(",", ":")).encode()
reply = json.dumps({"identifier": "0f8fad5b-d9cb-469f-a165-70867728950e", "suggestedName": "today.bin",
                    "data": base64.b64encode(read).decode()}, separators=(",", ":")).encode()
def decode():
    record = json.loads(reply)
    return base64.b64decode(record["data"], validate=True)
for name, body in (("EncodeWritePayload768KiB", encode), ("DecodeReadReply1MiB", decode)):
    print(name, min(timeit.repeat(body, number=20, repeat=5)) / 20 * 1000)
PY
)
printf '%-26s %10s %10s %12s\n' case orvanta python3 python/orv
while read -r name ms; do
  py=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$python")
  printf '%-26s %10.3f %10.3f %12.2f\n' "$name" "$ms" "$py" "$(echo "$py / $ms" | bc -l)"
done <<<"$ours"
echo "(ratios above 1 mean Orvanta is faster)"
