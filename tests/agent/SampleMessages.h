#pragma once
// One or more messages of every type, edge values included, for the round-trip and mutation tests.
#include "agent/Protocol.h"

#include <QList>
#include <utility>

QList<std::pair<const char*, agent::protocol::Message>> sampleMessages();
