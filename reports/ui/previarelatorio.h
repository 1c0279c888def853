#pragma once
// The preview of long listings: one page on screen at a time, drawn when it is shown, so that a report of
// thousands of pages opens at once (the printer system's own preview draws every page before it shows the
// first). From it the operator goes page by page, zooms, prints through the printer dialog or exports a PDF.

#include <QDialog>
#include <functional>

#include "reports/relatorio.h"
#include "reports/ui/saidajanelas.h"

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace qx::rel {

class PreviaRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit PreviaRelatorio(Relatorio relatorio, QWidget* parent = nullptr);

    int pagina() const { return m_pagina; }
    int paginas() const { return m_total; }
    void mostraPagina(int indice);
    void zoom(qreal fator);
    // Prints through the printer the operator chose; the message when the printer cannot be used.
    Sucesso imprime();
    // Writes the PDF to arquivo (asked for when empty); the message when it fails.
    Sucesso exportaPdf(QString arquivo = {});

    // What the preview asks the operator, by default through the file and print dialogs; tests answer in
    // their place.
    struct Perguntas {
        std::function<QString(QWidget* janela)> arquivoPdf;                     // empty: given up
        std::function<bool(QPrinter& impressora, QWidget* janela)> impressora;  // false: given up
    };
    Perguntas& perguntas() { return m_perguntas; }

private:
    class Folha;
    Relatorio m_relatorio;
    Perguntas m_perguntas;
    int m_total = 0, m_pagina = 0;
    qreal m_escala = 1.0;
    Folha* m_folha = nullptr;
    QScrollArea* m_rolagem = nullptr;
    QSpinBox* m_numero = nullptr;
    QLabel* m_de = nullptr;
};

// The report windows' output: the preview above.
class SaidaPrevia : public SaidaJanelas {
public:
    using SaidaJanelas::SaidaJanelas;
    void visualiza(const Relatorio& relatorio) override;
};

}  // namespace qx::rel
