// A benchmark that opens sockets runs in a private network namespace with
// only loopback up, so that it never reaches a real network.
#pragma once

namespace bench {

// True inside such a namespace (entered by runInPrivateNetwork).
bool privateNetwork();
// Runs this program again in a new network namespace with loopback up; its
// exit code, 1 when no namespace can be made.
int runInPrivateNetwork(int argc, char** argv);

} // namespace bench
