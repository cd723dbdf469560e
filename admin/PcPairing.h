#pragma once

#include "hub/PcControl.h"

#include <QStringList>

class Database;

namespace pcpairing {
// The computers a new PC may be paired as: every computer of the shop that no PC is paired as
// yet, by number. Throws StoreError.
QStringList unpairedComputers(Database& db, const QList<hub::PcStatus>& paired);
// "123 456": the code as both screens show it.
QString codeText(const QString& code);
// "1:59" for the seconds left.
QString countdownText(int secondsLeft);
} // namespace pcpairing
