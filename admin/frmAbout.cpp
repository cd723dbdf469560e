/*
 * About window. Each listed link label gets its tooltip and opens its address when clicked. A left
 * click anywhere else closes the window, which deletes itself on close.
 */
#include "admin/frmAbout.h"
#include "ui_frmAbout.h"

#include "admin/AboutLinks.h"
#include "admin/UrlOpener.h"
#include "shell/WindowKeys.h"

#include <QMouseEvent>

frmAbout::frmAbout() : QWidget(nullptr), ui(new Ui::frmAbout) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowKeys::install(this);
    for (const AboutLink& link : aboutLinks()) {
        auto* label = findChild<LinkLabel*>(link.objectName);
        label->setToolTip(link.toolTip);
        // The address is captured by value, so the lambda does not depend on aboutLinks() after
        // construction.
        connect(label, &LinkLabel::clicked, this, [url = link.url] { UrlOpener::open(url); });
    }
}

frmAbout::~frmAbout() = default;

bool frmAbout::isLink(const QWidget* widget) const {
    for (const AboutLink& link : aboutLinks()) {
        // Matching is by object name. A null widget, meaning a click on empty space, is never a
        // link, so that click closes the window.
        if (widget && widget->objectName() == link.objectName)
            return true;
    }
    return false;
}

// Clicks on the labels reach here too (a label does not take them); only a link keeps it open.
void frmAbout::mouseReleaseEvent(QMouseEvent* event) {
    // childAt finds the child under the pointer. The base handler still runs whether or not the
    // window closes.
    if (event->button() == Qt::LeftButton && !isLink(childAt(event->position().toPoint())))
        close();
    QWidget::mouseReleaseEvent(event);
}
