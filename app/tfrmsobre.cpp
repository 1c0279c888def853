/*
 * Builds the about dialog. The generated form is set up and its version label is filled with the
 * build's version text normalised to four numbers. The close button runs the optional aoFechar
 * callback and then accepts the dialog.
 */
#include "app/tfrmsobre.h"

#include <QStringList>

#include "app/compilacao.h"
#include "ui_tfrmsobre.h"

TfrmSobre::TfrmSobre(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TfrmSobre>()) {
    m_ui->setupUi(this);
    m_ui->lblVersao->setText(QStringLiteral("Versão : ") + versaoPrograma());
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &TfrmSobre::btnFecharClick);
}

TfrmSobre::~TfrmSobre() = default;

void TfrmSobre::btnFecharClick() {
    if (aoFechar) aoFechar();
    accept();
}

QString TfrmSobre::versaoQuatroPartes(const QString& versao) {
    const QStringList partes = versao.split(QLatin1Char('.'));
    int n[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < partes.size(); ++i) n[i] = partes.at(i).toInt();
    return QString::asprintf("%d.%d.%d.%d", n[0], n[1], n[2], n[3]);
}

QString TfrmSobre::versaoPrograma() { return versaoQuatroPartes(QStringLiteral(QX_VERSION)); }
