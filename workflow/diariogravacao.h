#pragma once
// The save's own journal: a small file beside the station's settings that names the ticket being saved,
// the values needed to finish or undo it, and the steps whose outcome the tables alone cannot tell. It has
// two slots written in turn, each with a sequence number and a check over its text, and every mark is
// synced before the save goes on: a crash or a power cut in the middle of a mark leaves the previous one
// readable. The file stays (no directory change per save); an empty mark ends the save. A journal whose
// newest mark is not empty at start-up is an unfinished save (gravacaorecupera.h finishes or undoes it).

#include <QJsonObject>
#include <QString>
#include <optional>

#include "data/resultado.h"

namespace qx {

class DiarioGravacao {
public:
    explicit DiarioGravacao(QString arquivo) : m_arquivo(std::move(arquivo)) {}
    ~DiarioGravacao();
    DiarioGravacao(const DiarioGravacao&) = delete;
    DiarioGravacao& operator=(const DiarioGravacao&) = delete;
    // The journal of the station whose settings file is iniPath: "gravacao.diario" in the same folder.
    static QString arquivoDaEstacao(const QString& iniPath);

    const QString& arquivo() const { return m_arquivo; }
    // Starts a save with its values (replaces any earlier one).
    Sucesso inicia(const QJsonObject& valores);
    // Notes one more value or step of the running save.
    Sucesso marca(const QString& chave, const QJsonValue& valor);
    // The save is whole (or wholly undone).
    Sucesso conclui();
    // The unfinished save on disk, if any.
    std::optional<QJsonObject> pendente() const;
    const QJsonObject& atual() const { return m_atual; }
    // Marks synced to disk by every journal of this process so far (the stations benchmark counts them).
    static quint64 sincronizacoes();

private:
    Sucesso abre();
    Sucesso grava();
    QString m_arquivo;
    QJsonObject m_atual;
    int m_fd = -1;
    quint64 m_sequencia = 0;
};

}  // namespace qx
