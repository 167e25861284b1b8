#!/bin/sh
# The network tests' launcher where no private network namespace can be made
# (unshare refused, as in a container without the right): the check fails
# and says why, a network test run through it is skipped; and in the build
# folder given, every test run through the launcher waits for the check.
# Nothing is written into the build folder.
#   netns-launcher-test.sh <launcher> <build folder>
set -u
launcher=$1
build=$2
fail() { echo "FAIL: $*"; exit 1; }

refusing=$(mktemp -d) || exit 1
trap 'rm -rf "$refusing"' EXIT
printf '#!/bin/sh\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' >"$refusing/unshare"
chmod +x "$refusing/unshare"

out=$(PATH="$refusing:$PATH" sh "$launcher" --check 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "the check ended with $status, not 1, where unshare is refused"
case "$out" in
  *"no private network namespace can be made here"*) ;;
  *) fail "the check did not say why: $out" ;;
esac

PATH="$refusing:$PATH" sh "$launcher" true >/dev/null 2>&1
status=$?
[ "$status" -eq 77 ] || fail "a test run through the launcher ended with $status, not skipped (77)"

# Every test the launcher runs requires the check (CTest then runs the check
# first, and none of them when it fails). CTest is asked in a copy of the
# build folder's test lists: a ctest started in the build folder itself would
# begin its log there anew, in the middle of the run this test is part of,
# and the output of every test logged before would be lost.
[ -f "$build/CTestTestfile.cmake" ] || fail "no build folder $build"
lists=$(mktemp -d) || exit 1
trap 'rm -rf "$refusing" "$lists"' EXIT
(cd "$build" && find . -name Testing -prune -o -name CTestTestfile.cmake -print) |
while IFS= read -r file; do
  mkdir -p "$lists/$(dirname "$file")" && cp "$build/$file" "$lists/$file" || exit 1
done || fail "the test lists of $build could not be copied"
cd "$lists" || exit 1
ctest --show-only=json-v1 | python3 -c '
import json, sys
launcher = sys.argv[1]
tests = json.load(sys.stdin)["tests"]
launched = [t for t in tests
            if t.get("command", [])[1:2] == [launcher] and "--check" not in t["command"]]
def fixtures(t):
    for p in t.get("properties", []):
        if p["name"] == "FIXTURES_REQUIRED":
            return p["value"]
    return []
missing = [t["name"] for t in launched if "net_namespace" not in fixtures(t)]
if not launched:
    sys.exit("FAIL: no test runs through the launcher")
if missing:
    sys.exit("FAIL: run through the launcher without the check: " + " ".join(missing))
print("%d tests run through the launcher, each after the check" % len(launched))
' "$launcher" || exit 1
# The ctest asked kept its log in the copy.
[ -f "$lists/Testing/Temporary/LastTest.log" ] || fail "ctest kept no log in the copy of the test lists"
echo "PASS"
