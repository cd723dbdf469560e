#pragma once

#include "records/ShiftReport.h"

#include <QString>
#include <vector>

struct ShopSettings;

// Prints the X or Z report on the default printer, on the shop's receipt paper, as receipts are
// printed. False, with a message for the cashier in *error, when there is no default printer or
// the report could not be printed.
bool printShiftReport(const std::vector<ShiftReportLine>& lines, const ShopSettings& settings,
                      QString* error);
