#!/bin/sh
# Runs one network test program in a private network namespace in which only
# loopback is up, so that no two test programs hear each other on the LAN port
# and none reaches a real network. Where no namespace can be made, the test is
# skipped (exit code 77).
#   netns-run.sh <test program> [arguments...]
# With --check it only tells whether the network tests can run here: exit 0
# when a namespace with loopback up can be made, else 1, saying why. The test
# net_namespace runs it before every network test, so that a run in which no
# network test could run fails instead of passing with them skipped.
if [ "${1:-}" = --check ]; then
  for mode in -n -rn; do
    if unshare "$mode" sh -c 'ip link set lo up' 2>/dev/null; then
      echo "Private network namespaces can be made here (unshare $mode): the network tests run."
      exit 0
    fi
  done
  echo "FAILED: no private network namespace can be made here (unshare -n and unshare -rn"
  echo "refused, or loopback could not be brought up in one), so none of the network tests"
  echo "can run: the transport, the office's receipt of score sheets, the corrections, the"
  echo "restarts, the held file and the whole-program office tests would all be skipped."
  echo "Run the tests as root, or where unprivileged user namespaces are allowed."
  exit 1
fi
for mode in -n -rn; do
  if unshare "$mode" true 2>/dev/null; then
    exec unshare "$mode" sh -c 'ip link set lo up || exit 1; JORV_NETNS=1 exec "$@"' netns-run "$@"
  fi
done
echo "SKIP: no private network namespace here (unshare -n not permitted)"
exit 77
