#pragma once
// The progress of a long run in a small modal box with a "Cancelar" button. The run goes on in the window's
// thread; every call of avanca() lets the events through at a steady pace, so the window keeps painting and
// the button answers. The box appears only when the run lasts more than a moment.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include "workflow/progresso.h"

namespace qx {

class ProgressoCancelavel : public Progresso {
public:
    explicit ProgressoCancelavel(QWidget* janela, const QString& titulo = QStringLiteral("Aguarde..."));
    ~ProgressoCancelavel() override;

    bool avanca(qint64 feitos, qint64 total) override;
    void etapa(const QString& texto) override;
    bool cancelado() const { return m_cancelado; }
    // The box (null until it is made); tests press its button.
    QProgressDialog* caixa() const { return m_caixa; }

    // How long a run goes before the box shows, and how often the events get through (ms).
    static constexpr int kEspera = 300, kPasso = 50;

private:
    void mostra();

    QPointer<QWidget> m_janela;
    QString m_titulo, m_texto;
    QPointer<QProgressDialog> m_caixa;
    QElapsedTimer m_inicio, m_ultimo;
    bool m_cancelado = false;
};

}  // namespace qx
