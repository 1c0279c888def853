#pragma once
// The ticket window's reads and writes through the data module: the ticket view of the last 30 days (the
// date tag with a scope, cancelled tickets skipped), the next ticket number, the lot of today, the species
// rows, the invoice check, "Excluir" (deleted, or kept cancelled with the user stamp) and the names shown
// beside the codes.

#include <QDate>
#include <QString>

#include "data/resultado.h"
#include "workflow/janelapesagem.h"
#include "workflow/pesagem.h"

namespace qx {

class DbfTable;
class TDM;

// The ticket view: PESAGEM in date order (tag PEDATPES), scoped to [today - 30, today], status "C" skipped.
class VistaPesagem {
public:
    explicit VistaPesagem(DbfTable& tabela) : m_tabela(tabela) {}

    // Opens the table when it is not open yet and sets the order, scope and filter.
    Sucesso abre(const QDate& hoje);
    bool aberta() const;
    void fecha();

    bool temLinha() const;
    PosicaoVista posicao();
    void primeiro();
    void ultimo();
    void proximo();
    void anterior();
    Pesagem atual();
    DbfTable& tabela() { return m_tabela; }

private:
    bool vazio(bool paraFrente);
    DbfTable& m_tabela;
};

// ProximoTicket: the key counter U_PESAG plus one, and never a number at or below the highest stored one
// (0 for an empty table); the counter keeps it, so a cancelled ticket leaves a gap. Six digits.
Resultado<QString> proximoTicket(TDM& dm);

// The lot of today (lot control on) or the highest lot code (off); empty when there is none.
Resultado<QString> loteAtual(TDM& dm, const QDate& hoje, bool controleLote);

// The rows of SESPECIE (code and name), in table order.
QList<LinhaEspecie> linhasEspecie(TDM& dm);

// An invoice (SINF.TICK_PES) exists for the ticket.
Resultado<bool> temNotaFiscal(TDM& dm, const QString& ticket);

// "Excluir" of the current row of the view: deleted, or (cancela) kept with STATUS "C" and the user stamp.
Sucesso excluiPesagem(DbfTable& tabela, bool cancela, const QString& carimbo);

// Names beside the codes, read with the statements of the ticket window.
class NomesPesagemDm : public NomesPesagem {
public:
    explicit NomesPesagemDm(TDM& dm) : m_dm(dm) {}
    QString nomeCliente(const QString& codigo) override;
    QString nomeFornecedor(const QString& codigo) override;
    QString nomeTransportadora(const QString& codigo) override;
    QString pesoMaximoTransportadora(const QString& codigo) override;
    QString descricaoProduto(const QString& codigo) override;
    QString descricaoSilo(int codigo) override;

private:
    QString primeiro(const char* comando, const QString& parametro, const QString& valor);
    TDM& m_dm;
};

}  // namespace qx
