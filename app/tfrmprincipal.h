#pragma once

#include <QMainWindow>
#include <memory>

class QLabel;

namespace Ui {
class TfrmPrincipal;
}

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

private:
    std::unique_ptr<Ui::TfrmPrincipal> m_ui;
    QLabel* m_lblStatus = nullptr;
};
