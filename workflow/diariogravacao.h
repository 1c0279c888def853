#pragma once
// The save's own journal: a small file beside the station's settings that names the ticket being saved,
// the values needed to finish or undo it, and each step already written. It is replaced in one step at
// every mark (written, synced, renamed), so a crash or a power cut leaves the previous state or the next;
// it is removed when the save is whole. A journal found at start-up is an unfinished save
// (gravacaorecupera.h finishes or undoes it).

#include <QJsonObject>
#include <QString>
#include <optional>

#include "data/resultado.h"

namespace qx {

class DiarioGravacao {
public:
    explicit DiarioGravacao(QString arquivo) : m_arquivo(std::move(arquivo)) {}
    // The journal of the station whose settings file is iniPath: "gravacao.diario" in the same folder.
    static QString arquivoDaEstacao(const QString& iniPath);

    const QString& arquivo() const { return m_arquivo; }
    // Starts a save with its values (replaces any journal).
    Sucesso inicia(const QJsonObject& valores);
    // Notes one more value or step of the running save.
    Sucesso marca(const QString& chave, const QJsonValue& valor);
    // The save is whole (or wholly undone): the journal goes.
    Sucesso conclui();
    // The unfinished save on disk, if any.
    std::optional<QJsonObject> pendente() const;
    const QJsonObject& atual() const { return m_atual; }

private:
    Sucesso grava();
    QString m_arquivo;
    QJsonObject m_atual;
};

}  // namespace qx
