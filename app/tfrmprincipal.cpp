#include "app/tfrmprincipal.h"

#include <QLabel>

#include "ui_tfrmprincipal.h"

TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TfrmPrincipal>()) {
    m_ui->setupUi(this);
    // A permanent label, not showMessage(): status tips of menus and buttons would erase a temporary message.
    m_lblStatus = new QLabel(tr("Formulário Principal"), this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_ui->statusbar->addWidget(m_lblStatus);
}

TfrmPrincipal::~TfrmPrincipal() = default;
