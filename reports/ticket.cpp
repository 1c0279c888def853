/*
 * Prints, previews and exports one weighing ticket. The three entry points set the signature flags
 * and call criaRelFast. It fills the company variables, reads the ticket's row and refuses the
 * ticket when its net weight is not gross minus tare. It then lets escolheLayout choose the page
 * and set the ticket variables, and hands over to saida. saida builds the laser report or the
 * dot-matrix grid and prints, writes a PDF or previews; a print job's answer comes back through
 * enviaJob, which marks the ticket printed.
 */
#include "reports/ticket.h"

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"

namespace qx::rel {

namespace {

const QString kSemRegistro = QStringLiteral("Nenhum registro encontrado");
const QString kLiquidoDiferente = QStringLiteral("Peso líquido diferente do cálculo (Peso Bruto - Tara)");
const QString kSemMatricial = QStringLiteral("Não é posssível emitir Relatório Matricial para esta empresa!");
const QString kSegundaVia = QStringLiteral("Exibir Segunda Via do Ticket?");
// The paper in mm when the dot-matrix grid is turned into a report instead of being sent as raw
// bytes.
const QSizeF kPapelMatricial(337.8, 148.4);

// True for exactly two layout keys; preview and PDF export show both signature lines for them.
bool assinaturaDeVisualiza(const QString& chave) {
    return chave == QLatin1String("PELTRAK") || chave == QLatin1String("SANDOVERIA");
}

}  // namespace

Resultado<std::optional<LinhaTicket>> leLinhaTicket(TDM& dm, const QString& numero_) {
    // A read failure passes up as the failure; a number with no row gives an empty optional, not
    // an error.
    const auto linha =
        primeiraLinha(dm, "impressao.ticket", QStringLiteral("TICKET"), numero_, QStringLiteral("PESAGEM"));
    if (!linha) return linha.falha();
    if (!linha->has_value()) return std::optional<LinhaTicket>();
    const QSqlRecord& q = **linha;
    LinhaTicket l;
    // Every text field is trimmed at both ends.
    l.codigo = texto(q, "codigo", Aparar::Ambos);
    l.forn = texto(q, "forn", Aparar::Ambos);
    l.cliente = texto(q, "cliente", Aparar::Ambos);
    l.motorista = texto(q, "motorista", Aparar::Ambos);
    l.qtdEspecie = texto(q, "qtd_especi", Aparar::Ambos);
    // A null quantity stays empty instead of printing 0. Otherwise it uses Brazilian Portuguese
    // formatting with up to 15 significant digits; for example, 2.5 prints "2,5".
    l.qtdNf = q.value(QStringLiteral("qtdnf")).isNull()
                  ? QString()
                  : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(numero(q, "qtdnf"), 'g', 15);
    l.obs = texto(q, "obs", Aparar::Ambos);
    l.acop1 = texto(q, "acop1", Aparar::Ambos);
    l.acop2 = texto(q, "acop2", Aparar::Ambos);
    l.especi = texto(q, "especi", Aparar::Ambos);
    l.produto = texto(q, "produto", Aparar::Ambos);
    l.placa = texto(q, "placa", Aparar::Ambos);
    l.horaFim = texto(q, "horafim", Aparar::Ambos);
    l.unidade = texto(q, "UNIDADE", Aparar::Ambos);
    l.codNfSerie = texto(q, "codnfserie", Aparar::Ambos);
    l.data = dataIso(q, "data");
    l.dtVenc = dataIso(q, "dt_venc");
    l.bruto = numero(q, "bruto");
    l.liquido = numero(q, "liquido");
    l.tara = numero(q, "tara");
    l.valorUnitario = numero(q, "valorunitario");
    l.vrTotalNf = numero(q, "vrtotal_nf");
    l.vrTitulo = numero(q, "vr_titulo");
    l.vrUnitp = numero(q, "vrunitp");
    return std::optional<LinhaTicket>(l);
}

ImpressaoTicket::ImpressaoTicket(TDM& dm, SaidaRelatorio& saida, QObject* parent)
    : QObject(parent), m_dm(dm), m_saida(saida) {}

TipoRelTicket ImpressaoTicket::relatorioConfigurado() const {
    // Any setting other than LASER after trimming and upper-casing, an empty one included, selects
    // dot-matrix.
    return m_dm.TipoImp.trimmed().toUpper() == QLatin1String("LASER") ? TipoRelTicket::Laser
                                                                      : TipoRelTicket::Matricial;
}

void ImpressaoTicket::variaveisEmpresa() {
    // Both reports get the company variables on each run, whichever of them this run uses.
    for (Relatorio* r : {&m_laser, &m_matricial}) {
        auto& v = r->variaveis;
        v[QStringLiteral("EMPRESA")] = m_dm.EmpresaNome;
        v[QStringLiteral("End")] = m_dm.EmpresaEndereco + QStringLiteral(" - ") + m_dm.EmpresaBairro;
        v[QStringLiteral("Cidade")] = m_dm.EmpresaCidade + QStringLiteral(" - ") + m_dm.EmpresaUF;
        v[QStringLiteral("TEL")] = m_dm.EmpresaTelefone;
        v[QStringLiteral("CNPJ")] = m_dm.EmpresaCNPJ;
        v[QStringLiteral("InscEst")] = m_dm.EmpresaInscEstadual;
        v[QStringLiteral("InscEstFormatada")] = inscricaoFormatada(m_dm.EmpresaInscEstadual);
        v[QStringLiteral("CEP")] = m_dm.EmpresaCEP;
        v[QStringLiteral("EMAIL")] = m_dm.EmpresaEmail;
        // Reset to "S" on each run, so an "N" set by escolheLayout in an earlier run does not
        // carry over.
        v[QStringLiteral("vSegundavia")] = QStringLiteral("S");
    }
}

bool ImpressaoTicket::criaRelFast(ModoRel modo, TipoRelTicket rel, const ContextoTicket& ctx) {
    variaveisEmpresa();
    // The grid of an earlier ticket is dropped before anything can fail.
    m_grade.reset();
    const auto linha = leLinhaTicket(m_dm, ctx.numeroTicket);
    if (!linha) {
        m_dm.dialogs().erro(linha.erro());
        return false;
    }
    if (!linha->has_value()) {
        m_dm.dialogs().informacao(kSemRegistro);
        return false;
    }
    const LinhaTicket& l = **linha;
    if (l.liquido != l.bruto - l.tara) {  // the stored weights, compared exactly
        m_dm.dialogs().informacao(kLiquidoDiferente);
        return false;
    }
    // A refused layout has already told the operator why.
    if (!escolheLayout(modo, rel, ctx, l)) return false;
    return saida(modo, rel, ctx, l);
}

bool ImpressaoTicket::escolheLayout(ModoRel modo, TipoRelTicket rel, const ContextoTicket& ctx,
                                    const LinhaTicket& l) {
    // v is the variable table of the report this run uses; the other report keeps only what
    // variaveisEmpresa gave it.
    auto& v = (rel == TipoRelTicket::Laser ? m_laser : m_matricial).variaveis;
    const QString placaAcop = placaComAcoplados(ctx.placa, ctx.acop1, ctx.ufAcop1, ctx.acop2, ctx.ufAcop2);
    const QString cnpj = m_dm.EmpresaCNPJ.trimmed();
    // Two companies, recognised by their CNPJ, have pages of their own.
    if (cnpj == QLatin1String(kCnpjLayoutVeiculo) || cnpj == QLatin1String(kCnpjLayoutTresVias)) {
        if (cnpj == QLatin1String(kCnpjLayoutVeiculo)) {
            QSqlQuery q(m_dm.AdsConnection1());
            QString nome;
            // If the statement cannot be prepared or run, or finds no vehicle, AUXOBS stays empty
            // and the ticket still goes out.
            if (m_dm.preparaComando(q, "impressao.nomeVeiculo")) {
                q.bindValue(QStringLiteral(":PLACA"), ctx.placa.trimmed());
                if (q.exec() && q.next()) nome = q.value(0).toString().trimmed();
            }
            v[QStringLiteral("AUXOBS")] = nome;
            m_pagina = QStringLiteral("Page2");
            // The dot-matrix ticket has no layout of its own for this company: its plate line gets the
            // trailers.
            if (rel == TipoRelTicket::Matricial) v[QStringLiteral("PLACA")] = placaAcop;
        } else {
            v[QStringLiteral("PLACA")] = placaAcop;
            m_pagina = QStringLiteral("Page3");
        }
        // Both of these pages print the login in upper case.
        v[QStringLiteral("USUARIO")] = QStringLiteral("Balanceiro: ") + ctx.loginUsuario.toUpper();
    } else if (m_dm.BalancaNF) {
        // With invoice weighing there are laser pages only, so a dot-matrix request stops here
        // with a message.
        if (rel == TipoRelTicket::Matricial) {
            m_dm.dialogs().informacao(kSemMatricial);
            return false;
        }
        m_pagina = ctx.tipo == TipoPesagem::Ticket ? QStringLiteral("Page5") : QStringLiteral("Page4");
        v[QStringLiteral("PLACA")] = l.placa;
        v[QStringLiteral("tipopesagem")] = ctx.legendaTipo;
        v[QStringLiteral("nomeusuario")] = ctx.nomeUsuario;
        // A PDF never asks and gets "N"; otherwise only a yes gives "S". With "N", saida shrinks
        // Page4 and Page5 to one copy.
        v[QStringLiteral("vSegundavia")] = modo == ModoRel::Pdf || !m_dm.dialogs().confirma(kSegundaVia)
                                               ? QStringLiteral("N")
                                               : QStringLiteral("S");
    } else {
        v[QStringLiteral("PLACA")] = placaAcop;
        // Every other company gets Page1, with the trailers on the plate line.
        m_pagina = QStringLiteral("Page1");
    }
    return true;
}

bool ImpressaoTicket::saida(ModoRel modo, TipoRelTicket rel, const ContextoTicket& ctx,
                            const LinhaTicket& l) {
    // r points at the report to output: the laser report, or daGrade built from the grid, which
    // lives until this method returns.
    Relatorio* r = &m_laser;
    Relatorio daGrade;
    if (rel == TipoRelTicket::Laser) {
        // Only the title and pages are replaced, so the variables set by variaveisEmpresa and
        // escolheLayout stay.
        const Relatorio novo = relatorioLaser(l);
        m_laser.titulo = novo.titulo;
        m_laser.paginas = novo.paginas;
        m_laser.mostraSomente(m_pagina);
        // The flags come from the button methods; a page without the named element is skipped.
        for (Pagina& pg : m_laser.paginas) {
            if (Elemento* e = pg.elemento(QStringLiteral("MmAssinatura"))) e->visivel = m_assinatura;
            if (Elemento* e = pg.elemento(QStringLiteral("MmAssinatura2"))) e->visivel = m_assinatura2;
            if ((pg.nome == QLatin1String("Page4") || pg.nome == QLatin1String("Page5")) &&
                m_laser.variaveis.value(QStringLiteral("vSegundavia")) == QLatin1String("N")) {
                // altura() falls back to the paper height divided by the copies while alturaCopia
                // is 0, so it is fixed before the paper is halved, or each copy would shrink with
                // it. For example, 2 copies on 297 mm stay 148.5 mm each.
                pg.alturaCopia = pg.altura();
                pg.mm.setHeight(148.5);  // one copy on a half sheet, no cut line
            }
        }
    } else {
        m_grade = gradeTicket(l, m_matricial);
        // A printed dot-matrix ticket sends the grid's bytes, preceded by inicioMatricialTicket,
        // as the job, with no PDF.
        if (modo == ModoRel::Imprime) {
            enviaJob({impressora, QStringLiteral("Ticket de Pesagem ") + l.codigo,
                      m_grade->bytes(inicioMatricialTicket()), true},
                     l.codigo);
            return true;
        }
        daGrade =
            relatorioDaGrade(*m_grade, kPapelMatricial, QStringLiteral("Ticket de Pesagem ") + l.codigo);
        r = &daGrade;
    }
    switch (modo) {
        case ModoRel::Imprime: {
            // A laser print sends the PDF built in memory as the job.
            const auto pdf = r->pdf();
            if (!pdf) {
                m_dm.dialogs().erro(pdf.erro());
                return false;
            }
            enviaJob({impressora, r->titulo, *pdf, false}, l.codigo);
            return true;
        }
        case ModoRel::Pdf: {
            // The folder is created if missing before the file is written.
            QDir().mkpath(m_dm.DiretorioPDF);
            const QString nome =
                ctx.arquivoPdf.isEmpty() ? QStringLiteral("Ticket_%1.pdf").arg(l.codigo) : ctx.arquivoPdf;
            // The path is kept before writing, so m_ultimoPdf holds it even when writing fails.
            m_ultimoPdf = QDir(m_dm.DiretorioPDF).filePath(nome);
            const auto pdf = r->pdf(m_ultimoPdf);
            if (!pdf)
                m_dm.dialogs().erro(QStringLiteral("Não foi possível gravar o PDF do ticket: ") + pdf.erro());
            return pdf.ok();
        }
        case ModoRel::Visualiza:
            // The preview is modal, so daGrade is still alive while it shows.
            m_saida.visualiza(*r);
            return true;
    }
    return false;
}

void ImpressaoTicket::enviaJob(const Trabalho& t, const QString& ticket) {
    // The printer system answers later; if this object is gone by then, the QPointer makes the
    // callback do nothing.
    QPointer<ImpressaoTicket> vivo(this);
    m_saida.imprime(t, [vivo, ticket](const Resultado<int>& r) {
        if (!vivo) return;
        if (!r) {
            // A failed job is reported and emits false; the ticket stays unmarked.
            vivo->m_dm.dialogs().erro(r.erro());
            emit vivo->impressaoConcluida(ticket, false);
            return;
        }
        QSqlQuery q(vivo->m_dm.AdsConnection1());
        // The comma expression binds the ticket and runs the statement, only after preparing
        // succeeded.
        const bool marcado = vivo->m_dm.preparaComando(q, "impressao.marcaImpresso") &&
                             (q.bindValue(QStringLiteral(":TICKET"), ticket), q.exec());
        // The job has already gone out, so a failed mark is only reported, and the signal carries
        // false.
        if (!marcado)
            vivo->m_dm.dialogs().erro(
                QStringLiteral("O ticket %1 foi enviado à impressora, mas não foi marcado como "
                               "impresso: %2")
                    .arg(ticket, q.lastError().text()));
        emit vivo->impressaoConcluida(ticket, marcado);
    });
}

void ImpressaoTicket::btnImprimirClick(const ContextoTicket& ctx) {
    // A queued ticket prints its loading order instead; with loading orders off, the button does
    // nothing.
    if (!ctx.codigoFila.isEmpty()) {
        if (m_dm.OrdemCarregamento) {
            m_ordem.imprime(ctx);
            emit ordemPedida(ctx);
        }
        return;
    }
    if (relatorioConfigurado() == TipoRelTicket::Matricial) {
        criaRelFast(ModoRel::Imprime, TipoRelTicket::Matricial, ctx);
        return;
    }
    // Only the first signature depends on the key here; m_assinatura2 keeps whatever the last
    // preview or export set.
    m_assinatura = ctx.chaveLayout == QLatin1String("PELTRAK");
    criaRelFast(ModoRel::Imprime, TipoRelTicket::Laser, ctx);
}

void ImpressaoTicket::btnVisualizarClick(const ContextoTicket& ctx) {
    // Preview of a queued ticket shows its order whether or not loading orders are on.
    if (!ctx.codigoFila.isEmpty()) {
        m_ordem.imprime(ctx);
        emit ordemPedida(ctx);
        return;
    }
    const QString placa = ctx.placa.trimmed();
    // The literal "PLACA" counts as no plate, as an empty one does.
    if (placa.isEmpty() || placa == QLatin1String("PLACA")) {
        m_dm.dialogs().informacao(QStringLiteral("Sem Efeito de Pesagem!!!\nPlaca não informada"));
        return;
    }
    if (relatorioConfigurado() == TipoRelTicket::Matricial) {
        criaRelFast(ModoRel::Visualiza, TipoRelTicket::Matricial, ctx);
        return;
    }
    m_assinatura = m_assinatura2 = assinaturaDeVisualiza(ctx.chaveLayout);
    criaRelFast(ModoRel::Visualiza, TipoRelTicket::Laser, ctx);
}

bool ImpressaoTicket::exportaPdf(const ContextoTicket& ctx) {
    // Export always uses the laser layout and skips the plate check.
    m_assinatura = m_assinatura2 = assinaturaDeVisualiza(ctx.chaveLayout);
    return criaRelFast(ModoRel::Pdf, TipoRelTicket::Laser, ctx);
}

}  // namespace qx::rel
