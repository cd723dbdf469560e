#pragma once
// Throw-away identities and a listener on a free loopback port, for the link tests.
#include "agent/net/HubListener.h"
#include "agent/net/Identity.h"

#include <QTemporaryDir>
#include <memory>

namespace nettest {

// A fresh identity in its own folder under `root`.
agent::net::Identity makeIdentity(const QTemporaryDir& root, const QString& name);

QUrl urlOf(const agent::net::HubListener& listener);

} // namespace nettest
