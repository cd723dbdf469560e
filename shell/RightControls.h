#pragma once

class QString;
class QWidget;

// A control the account may not use is disabled, its tooltip saying why; allowed again, it gets
// back the tooltip it was designed with.
void allowControl(QWidget* control, bool allowed, const QString& refusal);
