/*
 * Enables or disables a control and swaps its tooltip for the refusal, keeping the original
 * tooltip in a dynamic property.
 */
#include "shell/RightControls.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kDesignedToolTip = "designedToolTip";
}

void allowControl(QWidget* control, bool allowed, const QString& refusal) {
    // The first call saves the tooltip the control has before any refusal replaces it; later calls
    // find the property set and leave it alone.
    if (!control->property(kDesignedToolTip).isValid())
        control->setProperty(kDesignedToolTip, control->toolTip());
    control->setEnabled(allowed);
    control->setToolTip(allowed ? control->property(kDesignedToolTip).toString() : refusal);
}
