#pragma once

#include <QString>

class Statement;

// A stored value as the windows show it: numbers in their shortest plain form (150, 12.5),
// texts as they are, NULL as "".
QString storedText(const Statement& row, int column);
