#pragma once
// The audit trail: every save, alteration, cancellation and deletion of a ticket and every change of a
// vehicle's fixed tare appends one record to QXAUDIT.DBF in the company data directory (when, station, user,
// ticket or plate, the old and new values), hash-chained to the record before it (xbase/chain.hpp), so that
// a record edited or removed afterwards is found by verificaAuditoria (and by `xbase audit-check`).
// The trail never stops the operator's work: a record that cannot be written is logged as a warning.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/resultado.h"

namespace qx {

class DbfTable;
class TDM;

enum class EventoAuditoria { Inclusao, Alteracao, Cancelamento, Exclusao, TaraVeiculo };
// As stored in EVENTO: "INCLUSAO", "ALTERACAO", "CANCELAMENTO", "EXCLUSAO", "TARA".
QString textoEvento(EventoAuditoria e);

inline const QString kArquivoAuditoria = QStringLiteral("QXAUDIT.DBF");

struct RegistroAuditoria {
    qint64 sequencia = 0;
    QDate data;
    QString hora, estacao, usuario, evento, ticket, placa;
    QString antes, depois;  // "CAMPO=valor" lines
};

struct FiltroAuditoria {
    QDate de, ate;    // null: open
    QString ticket;   // empty: any (leading zeros ignored)
    QString usuario;  // empty: any (case ignored)
};

struct VerificacaoAuditoria {
    quint32 registros = 0;
    bool integra = true;
    quint32 registro = 0;  // the first broken record
    qint64 sequencia = 0;  // its sequence number
    QString motivo;
};

class Auditoria {
public:
    explicit Auditoria(QString diretorio);
    // The station named in each record: the machine's host name unless set.
    QString estacao;

    // Appends one record (creates the table when the company has none yet).
    Sucesso registra(const QDateTime& quando, const QString& usuario, EventoAuditoria evento,
                     const QString& ticket, const QString& placa, const QString& antes,
                     const QString& depois);
    Resultado<QList<RegistroAuditoria>> le(const FiltroAuditoria& filtro = {}) const;
    Resultado<VerificacaoAuditoria> verifica() const;
    // The table's path (found without regard to case); empty when there is none yet.
    QString arquivo() const;

private:
    Sucesso cria() const;
    QString m_dir;
};

// "CAMPO=valor" lines of a table's current row (trailing blanks dropped).
QString linhasRegistro(DbfTable& tabela);
// The lines of the fields whose values differ between two texts of linhasRegistro: first the old values,
// then the new ones.
std::pair<QString, QString> diferencas(const QString& antes, const QString& depois);

// The data module's trail: its data directory, user and clock; a failure is logged, never shown.
void registraAuditoria(TDM& dm, EventoAuditoria evento, const QString& ticket, const QString& placa,
                       const QString& antes, const QString& depois);

}  // namespace qx
