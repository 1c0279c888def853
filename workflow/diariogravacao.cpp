#include "workflow/diariogravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include "data/gravacaoarquivo.h"

namespace qx {

QString DiarioGravacao::arquivoDaEstacao(const QString& iniPath) {
    return QFileInfo(iniPath).absoluteDir().filePath(QStringLiteral("gravacao.diario"));
}

Sucesso DiarioGravacao::grava() {
    QString erro;
    if (!substituiArquivo(m_arquivo, QJsonDocument(m_atual).toJson(QJsonDocument::Compact), &erro))
        return Falha::em(m_arquivo, erro);
    return {};
}

Sucesso DiarioGravacao::inicia(const QJsonObject& valores) {
    m_atual = valores;
    return grava();
}

Sucesso DiarioGravacao::marca(const QString& chave, const QJsonValue& valor) {
    m_atual.insert(chave, valor);
    return grava();
}

Sucesso DiarioGravacao::conclui() {
    m_atual = {};
    if (QFile::exists(m_arquivo) && !QFile::remove(m_arquivo))
        return Falha::em(m_arquivo, QStringLiteral("não foi possível remover o diário da gravação"));
    return {};
}

std::optional<QJsonObject> DiarioGravacao::pendente() const {
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject() || doc.object().isEmpty()) return std::nullopt;
    return doc.object();
}

}  // namespace qx
