#!/usr/bin/env bash
# Runs one command inside a network namespace of its own that holds only the loopback
# interface, with a route that sends broadcasts to 255.255.255.255 out through loopback: a
# LAN query broadcast there reaches the programs of the namespace and nothing else, so no
# packet of the test can leave the machine. VELMAR_LAN_TESTS=1 tells the test it runs there.
# Exits 77 (a skip, to CTest) where the system gives no private namespace.
#   tools/privateNet.sh command [arguments...]
set -uo pipefail
flags=(--net)
[ "$(id -u)" -ne 0 ] && flags+=(--map-root-user)
if ! unshare "${flags[@]}" true 2>/dev/null; then
  echo "privateNet.sh: this system gives no private network namespace" >&2
  exit 77
fi
exec unshare "${flags[@]}" sh -c '
  ip link set lo up &&
  ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1 &&
  VELMAR_LAN_TESTS=1 exec "$@"' privateNet "$@"
