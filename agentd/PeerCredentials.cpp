/*
 * Reads the peer's uid and pid with SO_PEERCRED; a negative descriptor, a failing call or a short
 * reply gives nullopt instead of a zeroed struct, which would read as root.
 */
#include "agentd/PeerCredentials.h"

#include <sys/socket.h>

std::optional<PeerCredentials> peerCredentials(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0 ||
        getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{credentials.uid, credentials.pid};
}
