#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmAbout;
}

// The maker's picture with six links; a click anywhere else closes it.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    frmAbout();
    ~frmAbout() override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isLink(const QWidget* widget) const;

    std::unique_ptr<Ui::frmAbout> ui;
};
