// IncluiPesagem as one unit: silo balance, ticket row, receivable and queue deletion written in that order,
// each step noted in the save journal, and every step already written undone in reverse order when a later
// one fails.
#include <QJsonObject>

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/auditoria.h"
#include "workflow/diariogravacao.h"
#include "workflow/fila.h"
#include "workflow/gravacao.h"
#include "workflow/gravacaorecupera.h"
#include "workflow/gravacaosilo.h"
#include "workflow/receber.h"

namespace qx {

struct GravacaoPesagem::Unidade {
    GravacaoPesagem& g;
    TDM& dm;
    ValoresGravacao v;
    bool siloFeito = false, ticketFeito = false, tituloFeito = false;
    QString linhasTicket;  // the stored row, for the audit trail

    void observa(EtapaGravacao e) {
        if (g.aposEtapa) g.aposEtapa(e);
    }
    Sucesso marca(const QString& chave, const QJsonValue& valor) {
        return g.m_diario ? g.m_diario->marca(chave, valor) : Sucesso();
    }

    // The silo step: false with the save's own message when the silo refuses.
    Resultado<bool> silo() {
        if (!v.atualizaSilo) return true;
        auto r = baixaSaldoSilo(dm, v.lote, v.silo, v.liquido,
                                [&](double saldo) { return marca(QStringLiteral("saldoAntes"), saldo); });
        if (!r) return r.falha();
        if (*r == BaixaSilo::SiloAusente) {
            dm.dialogs().informacao(msg::siloNaoEncontrado);
            return false;
        }
        if (*r == BaixaSilo::SemSaldo) {
            dm.dialogs().informacao(msg::siloSemSaldo);
            return false;
        }
        siloFeito = true;
        observa(EtapaGravacao::SiloBaixado);
        if (auto m = marca(QStringLiteral("siloBaixado"), true); !m) return m.falha();
        observa(EtapaGravacao::SiloMarcado);
        return true;
    }

    Sucesso ticket(Pesagem& p) {
        DbfTable& t = dm.tbPesagem;
        if (auto r = t.open(); !r) return r;
        if (auto r = t.travaInclusao(true); !r) return r;
        Sucesso s = numeroLivre(p);
        if (s) s = t.append();
        if (s) s = escrevePesagem(t, p);
        if (s) s = t.post();
        if (!s) (void)t.cancel();
        if (s) linhasTicket = linhasRegistro(t);
        t.liberaInclusao();
        if (!s) return s;
        ticketFeito = true;
        // No mark: the ticket row itself tells the next start that this save is to be finished.
        observa(EtapaGravacao::TicketGravado);
        return {};
    }

    // Under the append lock: a number another station stored meanwhile is replaced by the next free one.
    Sucesso numeroLivre(Pesagem& p) {
        auto usado = existeTicket(dm, p.codigo);
        if (!usado) return usado.falha();
        if (!*usado) return {};
        auto maior = maiorTicket(dm);
        if (!maior) return maior.falha();
        if (*maior >= 999999)
            return Falha::em(dm.tbPesagem.fileName(),
                             QStringLiteral("numeração de tickets esgotada (999999); nenhum número livre"));
        const QString anterior = p.codigo;
        p.codigo = QString::number(*maior + 1).rightJustified(6, QLatin1Char('0'));
        (void)dm.incrementaSICHAVES(QStringLiteral("U_PESAG"), true, 6, *maior + 1);
        v.ticket = p.codigo;
        dm.dialogs().informacao(
            QStringLiteral(
                "O ticket nº %1 já foi gravado por outra estação; esta pesagem foi gravada com o nº %2.")
                .arg(anterior, p.codigo));
        return marca(QStringLiteral("ticket"), p.codigo);
    }

    Sucesso titulo() {
        if (!v.titulo) return {};
        TituloReceber r = v.tituloReceber();
        if (auto s = ReceberTicket(dm).inclui(r); !s) return s;
        tituloFeito = true;
        observa(EtapaGravacao::TituloGravado);
        return {};
    }

    Sucesso fila() {
        if (!v.excluiFila) return {};
        auto r = FilaPesagem(dm).excluiPlaca(v.placa);
        if (!r) return r.falha();
        observa(EtapaGravacao::FilaExcluida);
        return {};
    }

    // Every step already written, undone in reverse order; the failure of an undo is told.
    QStringList desfaz() {
        QStringList falhas;
        if (tituloFeito)
            if (auto r = ReceberTicket(dm).exclui(v.ticket); !r) falhas << r.erro();
        if (ticketFeito)
            if (auto r = excluiTicketGravado(dm, v.ticket); !r) falhas << r.erro();
        if (siloFeito)
            if (auto r = devolveSaldoSilo(dm, v.lote, v.silo, v.liquido); !r) falhas << r.erro();
        return falhas;
    }
};

bool GravacaoPesagem::incluiPesagem(FormularioGravacao& f, double bruto, double liquido, double tara,
                                    bool excluiFila, QString* ticketGravado) {
    FilaPesagem fila(m_dm);
    auto naFila = fila.placaNaFila(f.placa);
    const EntradaFila entrada = naFila && *naFila ? fila.entradaAtual() : EntradaFila();
    if (bruto - tara != liquido) liquido = bruto - tara;
    Pesagem p = pesagemNova(f, config, bruto, liquido, tara, entrada, m_dm.clock().now());
    Unidade u{
        *this, m_dm,  valoresGravacao(f, config, p, excluiFila && naFila && *naFila, m_dm.usuarioLogado()),
        false, false, false,
        {}};
    QString erro;
    if (m_diario)
        if (auto r = m_diario->inicia(u.v.json()); !r) erro = r.erro();
    if (erro.isEmpty()) u.observa(EtapaGravacao::Iniciada);
    bool gravado = false;
    if (erro.isEmpty()) {
        auto silo = u.silo();
        if (!silo) {
            erro = silo.erro();
        } else if (*silo) {
            Sucesso s = u.ticket(p);
            if (s) s = u.titulo();
            if (s) s = u.fila();
            if (s)
                gravado = true;
            else
                erro = s.erro();
        }
    }
    QStringList falhas;
    if (!gravado) falhas = u.desfaz();
    // Before the journal ends: a save cut after its last write gets its record from the recovery instead.
    if (gravado) registraAuditoria(m_dm, EventoAuditoria::Inclusao, p.codigo, p.placa, {}, u.linhasTicket);
    if (m_diario && falhas.isEmpty()) (void)m_diario->conclui();
    if (!erro.isEmpty()) {
        QString texto = msg::erroInclusao + QStringLiteral("\n\r") + erro;
        if (falhas.isEmpty())
            texto += QStringLiteral("\nNada foi gravado: o que esta gravação já tinha feito foi desfeito.");
        else
            texto +=
                QStringLiteral("\nNão foi possível desfazer tudo (") + falhas.join(QStringLiteral("; ")) +
                QStringLiteral("); a gravação será concluída ou desfeita na próxima abertura do programa.");
        m_dm.dialogs().erro(texto);
    }
    if (!gravado) return false;
    f.numeroTicket = p.codigo;
    if (ticketGravado) *ticketGravado = p.codigo;
    return true;
}

}  // namespace qx
