#pragma once
// What waits in this process's own TCP sockets. The link keeps its socket to itself, but a test that must
// know whether the link has read everything sent so far (so that the next bytes come in a read of their own)
// can ask the kernel instead of sleeping.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qarnis::testing {

// The address 127.0.0.1:`port`.
sockaddr_in LoopbackAddress(int port);
// A TCP socket bound to 127.0.0.1 at a port the kernel chose, which `port` receives; `flags` go with the type
// (SOCK_CLOEXEC, say).
int BoundLoopbackSocket(int& port, int flags = 0);

// The descriptor of this process's TCP socket whose peer is 127.0.0.1:`port`, or -1.
int OwnSocketConnectedTo(int port);
// Bytes that arrived on the socket and were not read yet; bytes written to it that the peer did not take yet;
// bytes that reached it since it was opened.
int UnreadBytes(int fd);
int UnsentBytes(int fd);
long long ReceivedBytes(int fd);
// Whether the peer closed its side of the connection (the socket waits in CLOSE_WAIT).
bool PeerClosed(int fd);

// Waits until at least `bytes` reached this process's socket connected to 127.0.0.1:`port` and every byte
// that reached it was read, and, when `closed`, the peer's close came too; the failure names what it waited
// for.
::testing::AssertionResult WaitUntilOwnSocketRead(int port, long long bytes, bool closed = false);

}  // namespace qarnis::testing
