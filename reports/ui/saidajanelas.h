#pragma once
// The real output of the report layer: the preview window (QPrintPreviewDialog, which prints through the
// printer dialog or exports) and the jobs to CUPS.

#include <QPointer>
#include <QWidget>

#include "reports/saida.h"

class QPrintPreviewDialog;

namespace qx::rel {

class SaidaJanelas : public SaidaCups {
public:
    explicit SaidaJanelas(QWidget* parent = nullptr) : m_parent(parent) {}
    void visualiza(const Relatorio& relatorio) override;
    // The preview without running it (the benchmark shows it and measures).
    QPrintPreviewDialog* criaVisualizacao(const Relatorio& relatorio, QWidget* parent);

protected:
    QWidget* janela() const { return m_parent; }

private:
    QPointer<QWidget> m_parent;
};

}  // namespace qx::rel
