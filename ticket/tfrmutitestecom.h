#pragma once
// TfrmUtiTesteCom: the communication test window. Opens the configured line
// (raw port for model "7", the scale component otherwise), asks for readings
// and shows what the indicator sends, raw, in its log.

#include <QDialog>
#include <functional>
#include <memory>

#include "data/seams/operatordialogs.h"
#include "scale/textlog.h"

namespace Ui {
class TfrmUtiTesteCom;
}
namespace qx {
class DispositivosBalanca;
}

class TfrmUtiTesteCom : public QDialog, public qx::TextLog {
    Q_OBJECT
public:
    TfrmUtiTesteCom(qx::DispositivosBalanca& dispositivos, qx::OperatorDialogs& dialogs,
                    QWidget* parent = nullptr);
    ~TfrmUtiTesteCom() override;

    Ui::TfrmUtiTesteCom& ui() { return *m_ui; }
    // Called when the window closes (the main window sets its status panel).
    std::function<void()> aoFechar;

    void btnConectarClick();
    void btnDesconectarClick();
    void btnReceberClick();
    void btnFecharClick();

    // TextLog
    void limpa() override;
    void adiciona(const QString& linha) override;
    void repinta() override;

protected:
    void done(int r) override;

private:
    void liberaLinha();

    std::unique_ptr<Ui::TfrmUtiTesteCom> m_ui;
    qx::DispositivosBalanca& m_disp;
    qx::OperatorDialogs& m_dialogs;
    bool m_liberada = false;
};

// The main window's command "Teste Comunicação": shows "Testando comunicação."
// in its status first, runs the window modally and frees it; on closing the
// status reads "Formulário Principal".
void abreTesteComunicacao(qx::DispositivosBalanca& dispositivos, qx::OperatorDialogs& dialogs,
                          QWidget* parent, const std::function<void(const QString&)>& status);
