#pragma once
// Ticket printing: the ticket's report row, the layout chosen by the company's tax id, the invoice-scale
// mode, the printer kind and the weighing type, and the three outputs (printer, PDF, preview) of CriaRelFast.
// The ticket window hands over what its form shows (ContextoTicket); the operator is reached through the
// data module's dialogs and the output seam. Nothing here touches the ticket data except the printed flag.

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

#include "reports/contexto.h"
#include "reports/grademat.h"
#include "reports/ordem.h"
#include "reports/relatorio.h"
#include "reports/saida.h"

namespace qx {
class TDM;
}

namespace qx::rel {

enum class TipoRelTicket { Laser, Matricial };

// The ticket's report row, printed values as the layouts show them.
struct LinhaTicket {
    QString codigo, forn, cliente, motorista, qtdEspecie, qtdNf, obs, acop1, acop2, especi, produto, placa,
        horaFim, unidade, codNfSerie;
    QDate data, dtVenc;
    double bruto = 0, liquido = 0, tara = 0, valorUnitario = 0, vrTotalNf = 0, vrTitulo = 0, vrUnitp = 0;
};

// The row of the ticket; nullopt when there is none (no ticket, or its product not in ITEM).
Resultado<std::optional<LinhaTicket>> leLinhaTicket(TDM& dm, const QString& numero);

// The layouts, built for one run (layoutsticket.cpp).
Relatorio relatorioLaser(const LinhaTicket& l);
GradeMatricial gradeTicket(const LinhaTicket& l, const Relatorio& variaveis);
QByteArray inicioMatricialTicket();
// Company tax ids with layouts of their own.
inline constexpr const char* kCnpjLayoutVeiculo = "52.731.904/0001-46";
inline constexpr const char* kCnpjLayoutTresVias = "44.812.530/0001-72";

class ImpressaoTicket : public QObject {
    Q_OBJECT
public:
    ImpressaoTicket(TDM& dm, SaidaRelatorio& saida, QObject* parent = nullptr);

    // The report of the station: dot-matrix when TipoImp is not "LASER".
    TipoRelTicket relatorioConfigurado() const;
    // Prepares the ticket on the given report and sends it to the output of the mode; false when a message
    // stopped it or the output failed (the message has been shown).
    bool criaRelFast(ModoRel modo, TipoRelTicket rel, const ContextoTicket& ctx);
    // "Imprimir" and "Visualiza" of the ticket window.
    void btnImprimirClick(const ContextoTicket& ctx);
    void btnVisualizarClick(const ContextoTicket& ctx);
    // The e-mail export: the signature lines as "Visualiza" sets them, then a PDF without questions.
    bool exportaPdf(const ContextoTicket& ctx);

    // The queue the jobs go to; empty: the printer system's default.
    QString impressora;
    // What the last run prepared (for the e-mail body, checks and the benchmark).
    const Relatorio& laser() const { return m_laser; }
    const std::optional<GradeMatricial>& grade() const { return m_grade; }
    QString ultimoPdf() const { return m_ultimoPdf; }
    // The loading order, also for the queue's own call points (queueing a truck, Enter on the queue grid).
    OrdemCarregamento& ordem() { return m_ordem; }

signals:
    // A job of the ticket was accepted (ok, and the printed flag written) or refused.
    void impressaoConcluida(const QString& ticket, bool ok);
    // A queue entry was on screen: the command ran its loading order instead of the ticket; the window
    // empties its trailer plate editors.
    void ordemPedida(const qx::rel::ContextoTicket& ctx);

private:
    bool escolheLayout(ModoRel modo, TipoRelTicket rel, const ContextoTicket& ctx, const LinhaTicket& l);
    void variaveisEmpresa();
    bool saida(ModoRel modo, TipoRelTicket rel, const ContextoTicket& ctx, const LinhaTicket& l);
    void enviaJob(const Trabalho& t, const QString& ticket);

    TDM& m_dm;
    SaidaRelatorio& m_saida;
    Relatorio m_laser;      // keeps its variables from run to run, as the window's report object does
    Relatorio m_matricial;  // the dot-matrix report's variables
    std::optional<GradeMatricial> m_grade;
    QString m_pagina = QStringLiteral("Page1");
    bool m_segundaVia = true;
    bool m_assinatura = false, m_assinatura2 = false;
    QString m_ultimoPdf;
    OrdemCarregamento m_ordem{m_dm, m_saida};
};

}  // namespace qx::rel
