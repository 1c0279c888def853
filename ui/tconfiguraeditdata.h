#pragma once
// The period editor pair of the report windows: a start and an end date editor (either may be absent),
// bound once at the window's creation. Binding sets the default period; the editors take only digits,
// Enter, Esc and Backspace (and Tab to move on); leaving either applies the pair's rules (workflow/periodo.h)
// and an impossible date is answered "Data Inválida!" with the focus kept.

#include <QObject>
#include <QPointer>

#include "workflow/periodo.h"

class QLineEdit;

namespace qx {
class Clock;
class OperatorDialogs;
}  // namespace qx

class TconfiguraEditData : public QObject {
    Q_OBJECT
public:
    TconfiguraEditData(QLineEdit* inicio, QLineEdit* fim, qx::OperatorDialogs& dialogs,
                       const qx::Clock& clock, QObject* parent = nullptr);

    // The dates as typed (either may be empty or impossible).
    qx::DataDigitada inicio() const;
    qx::DataDigitada fim() const;
    // The texts of the editors as the operator sees them (dd/mm/yyyy, or empty).
    QString textoInicio() const;
    QString textoFim() const;
    void definePeriodo(const qx::Periodo& p);
    // Leaving an editor; false when the focus stays there.
    bool saiuInicio();
    bool saiuFim();

    static const QString kDataInvalida;    // "Data Inválida!"
    static const QString kFimAntesInicio;  // "Data Final menor que a data Inicial!"

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    static void preparaEditor(QLineEdit* e);
    void retemFoco(QLineEdit* e);

    QPointer<QLineEdit> m_inicio, m_fim;
    qx::OperatorDialogs& m_dialogs;
    const qx::Clock& m_clock;
    bool m_avisando = false;
};
