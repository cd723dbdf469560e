#pragma once
// Who is at the other end of a local socket, as the kernel saw it when the peer connected
// (SO_PEERCRED). Neither side of the lock channel believes anything the peer says about itself.
#include <QtGlobal>
#include <optional>
#include <sys/types.h>

struct PeerCredentials {
    uid_t uid = 0;
    pid_t pid = 0;
};

std::optional<PeerCredentials> peerCredentials(qintptr socketDescriptor);
