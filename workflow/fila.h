#pragma once
// The weighing queue (FILA.DBF): a truck's first weighing waits here for its second. Entries are found by
// plate; a new entry takes the last code + 1 under the table's append lock, so two stations queueing at
// once never share a code.

#include <QDate>
#include <QString>

#include "data/resultado.h"
#include "workflow/gravacaoregras.h"

namespace qx {

class AcoesPesagem;
class TDM;

// One queue entry (one FILA row) as the window and plate entry load it, texts right-trimmed.
struct EntradaFila {
    QString codigo, hora, placa, ufPlaca, placa2, ufPlaca2, placa3, ufPlaca3;
    QDate data;
    double peso = 0, pesoBruto = 0, tara = 0, pesoLiquido = 0;
    int tipPesagem = 0, tipoCarga = 0, status = 0, especie = 0, codSilo = 0;
    QString codCliente, codProduto, codFornecedor, codTransportadora, qtdEspecie, motorista, obs;
};

// The status selector's position for a status code ("A" 0, "P" 1, "C" 2) and back.
int posicaoStatus(const QString& status);
QString statusDaPosicao(int posicao);

class FilaPesagem {
public:
    explicit FilaPesagem(TDM& dm) : m_dm(dm) {}

    // PlacaNaFila: whether an entry has this plate; when it has, it becomes the queue table's current row.
    Resultado<bool> placaNaFila(const QString& placa);
    // The current entry (after placaNaFila or a grid move).
    EntradaFila entradaAtual();
    // EnviaParaFila: writes the entry of the form's plate with the first-weighing weight (the entry of a
    // plate already queued is rewritten in place and keeps its code). "Peso Vazio!" or the queue table's
    // error is shown and false returned; nothing is half-written. On success the entry's code.
    Resultado<QString> enviaParaFila(const FormularioGravacao& f, double peso, const ConfigPesagem& c,
                                     AcoesPesagem& acoes);
    // Deletes the current entry.
    Sucesso excluiAtual();
    // Deletes the entry of the plate when there is one (true when one was deleted).
    Resultado<bool> excluiPlaca(const QString& placa);

private:
    Sucesso abre();
    Sucesso escreveEntrada(const FormularioGravacao& f, double peso, const ConfigPesagem& c);
    TDM& m_dm;
};

// CarregaFila's choices for an entry: the weighing form's position, the status position, where the
// first weight goes, and whether the silo is shown.
struct CargaFila {
    FormaPesagem forma = FormaPesagem::Manual;
    int status = 0;            // 0 "Ativo" for a stored 1
    bool pesoNoBruto = false;  // type 1 and values above 4
    bool siloVisivel = false;
};
// conectada: the weight road is connected (BalancaConectada); formaConfig: FormaPesagem of the settings.
CargaFila cargaFila(const EntradaFila& e, bool controleSilo, bool conectada, FormaPesagem formaConfig);

}  // namespace qx
