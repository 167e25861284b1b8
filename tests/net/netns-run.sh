#!/bin/sh
# Runs one network test program in a private network namespace in which only
# loopback is up, so that no two test programs hear each other on the LAN port
# and none reaches a real network. Where no namespace can be made, the test is
# skipped (exit code 77).
#   netns-run.sh <test program> [arguments...]
for mode in -n -rn; do
  if unshare "$mode" true 2>/dev/null; then
    exec unshare "$mode" sh -c 'ip link set lo up || exit 1; JORV_NETNS=1 exec "$@"' netns-run "$@"
  fi
done
echo "SKIP: no private network namespace here (unshare -n not permitted)"
exit 77
