#pragma once
// The wait for a connect in progress: until the socket is readable or writable, or the time is up.

enum class SocketReadiness { Ready, Timeout, Error };

// Default wait of the connect procedure.
inline constexpr int kSocketReadyWaitMs = 2000;

// Waits up to timeoutMs for fd to become readable or writable (an error or hang-up on the
// socket counts as ready, as it would for select). Error for a bad descriptor or a failed wait.
SocketReadiness waitForSocketReady(int fd, int timeoutMs);
