/*
 * Keeps the audit trail as a FoxPro-style table with an FPT memo in the data directory. registra
 * creates the table on first use and appends one row per event through xbase::appendChained; SEQ,
 * HASHANT and HASH are not written by its callback and are left to that chained append. le reads
 * every row through a filter, and verifica runs the chain check over the whole table.
 * linhasRegistro and diferencas turn a record into before/after text, and registraAuditoria is the
 * entry point that only logs a warning when writing fails.
 */
#include "workflow/auditoria.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "xbase/chain.hpp"
#include "xbase/error.hpp"
#include "xbase/file.hpp"

Q_LOGGING_CATEGORY(lcAuditoria, "qx.workflow.auditoria")

namespace qx {

namespace {

// Column layout of the trail; ESTACAO, USUARIO, TICKET and PLACA widths (30, 20, 6, 8) are the
// limits registra cuts its texts to.
std::vector<xbase::FieldSpec> camposAuditoria() {
    return {{"SEQ", 'N', 10, 0},     {"DATA", 'D', 8, 0},    {"HORA", 'C', 8, 0},     {"ESTACAO", 'C', 30, 0},
            {"USUARIO", 'C', 20, 0}, {"EVENTO", 'C', 12, 0}, {"TICKET", 'C', 6, 0},   {"PLACA", 'C', 8, 0},
            {"ANTES", 'M', 10, 0},   {"DEPOIS", 'M', 10, 0}, {"HASHANT", 'C', 64, 0}, {"HASH", 'C', 64, 0}};
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }
QString texto(xbase::Table& t, const char* campo) { return QString::fromStdString(t.getText(campo)); }

// Strips leading zeros but keeps one character, so "000123" gives "123" and "000" gives "0".
QString semZeros(QString codigo) {
    codigo = codigo.trimmed();
    while (codigo.size() > 1 && codigo.startsWith(QLatin1Char('0'))) codigo.remove(0, 1);
    return codigo;
}

std::unique_ptr<xbase::Table> abre(const QString& caminho, xbase::OpenMode modo) {
    xbase::OpenOptions o;
    o.mode = modo;
    return xbase::Table::open(caminho.toStdString(), o);
}

}  // namespace

// A value outside the enum yields an empty string, which is written as the event text.
QString textoEvento(EventoAuditoria e) {
    switch (e) {
        case EventoAuditoria::Inclusao:
            return QStringLiteral("INCLUSAO");
        case EventoAuditoria::Alteracao:
            return QStringLiteral("ALTERACAO");
        case EventoAuditoria::Cancelamento:
            return QStringLiteral("CANCELAMENTO");
        case EventoAuditoria::Exclusao:
            return QStringLiteral("EXCLUSAO");
        case EventoAuditoria::TaraVeiculo:
            return QStringLiteral("TARA");
    }
    return {};
}

// The station is the machine's host name, cut to 30 characters when written.
Auditoria::Auditoria(QString diretorio) : estacao(QSysInfo::machineHostName()), m_dir(std::move(diretorio)) {}

// Looks the file up ignoring letter case; an empty result means the trail does not exist yet.
QString Auditoria::arquivo() const {
    auto achou = xbase::findFileNoCase(QDir(m_dir).filePath(kArquivoAuditoria).toStdString());
    return achou ? QString::fromStdString(*achou) : QString();
}

// Built in a folder of its own inside the data directory, then linked into place memo first: a link never
// replaces an existing file, so two stations creating it at once both end with one whole table.
Sucesso Auditoria::cria() const {
    // The temporary folder sits inside the data directory so the later hard link stays on the same
    // file system, which link() requires.
    QTemporaryDir tmp(QDir(m_dir).filePath(QStringLiteral(".qxaudit-XXXXXX")));
    if (!tmp.isValid()) return Falha::em(m_dir, QStringLiteral("pasta temporária da auditoria não criada"));
    try {
        auto t = xbase::Table::create(
            QDir(tmp.path()).filePath(kArquivoAuditoria).toStdString(), camposAuditoria(),
            {xbase::TableFlavor::Fox, xbase::MemoKind::Fpt, xbase::CodePage::Cp1252, 64, true});
        t->commit();
    } catch (const std::exception& e) {
        return Falha::em(m_dir, QString::fromUtf8(e.what()));
    }
    // The memo file as the engine named it, then the table.
    QStringList arquivos = QDir(tmp.path()).entryList({QStringLiteral("*.fpt")}, QDir::Files);
    // The table goes last so that, once it is visible in place, its memo file is already there.
    arquivos << kArquivoAuditoria;
    for (const QString& nome : arquivos) {
        const QByteArray de = QDir(tmp.path()).filePath(nome).toLocal8Bit();
        const QByteArray para = QDir(m_dir).filePath(nome).toLocal8Bit();
        // EEXIST counts as done: another station's file stays, and this copy is discarded with the
        // temporary folder.
        if (::link(de.constData(), para.constData()) == 0 || errno == EEXIST) continue;
        // A share without hard links: moved into place unless another station's file is there already.
        const bool semLinks = errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS;
        // Without hard links an existing target is left alone; otherwise the file is renamed into
        // place.
        if (semLinks && (QFileInfo::exists(QString::fromLocal8Bit(para)) ||
                         ::rename(de.constData(), para.constData()) == 0))
            continue;
        return Falha::em(QString::fromLocal8Bit(para), QString::fromLocal8Bit(strerror(errno)));
    }
    return {};
}

Sucesso Auditoria::registra(const QDateTime& quando, const QString& usuario, EventoAuditoria evento,
                            const QString& ticket, const QString& placa, const QString& antes,
                            const QString& depois) {
    QString caminho = arquivo();
    if (caminho.isEmpty()) {
        // A creation failure is returned as is; after a successful creation the file is looked up
        // again to get its real name.
        if (auto r = cria(); !r) return r;
        caminho = arquivo();
    }
    try {
        // Opened shared so other stations can append at the same time.
        auto t = abre(caminho, xbase::OpenMode::Shared);
        xbase::appendChained(*t, [&](xbase::Table& r) {
            // The date is stored as ISO yyyy-MM-dd text and the time as HH:mm:ss, the forms le
            // parses back.
            r.putText("DATA", utf8(quando.date().toString(Qt::ISODate)));
            r.putText("HORA", utf8(quando.time().toString(QStringLiteral("HH:mm:ss"))));
            r.putText("ESTACAO", utf8(estacao.left(30)));
            r.putText("USUARIO", utf8(usuario.left(20)));
            r.putText("EVENTO", utf8(textoEvento(evento)));
            // Ticket and plate are trimmed before being cut to their field widths.
            r.putText("TICKET", utf8(ticket.trimmed().left(6)));
            r.putText("PLACA", utf8(placa.trimmed().left(8)));
            r.putText("ANTES", utf8(antes));
            r.putText("DEPOIS", utf8(depois));
        });
    } catch (const std::exception& e) {
        return Falha::em(caminho, QString::fromUtf8(e.what()));
    }
    return {};
}

Resultado<QList<RegistroAuditoria>> Auditoria::le(const FiltroAuditoria& f) const {
    QList<RegistroAuditoria> lista;
    const QString caminho = arquivo();
    // No trail file gives an empty list, not an error.
    if (caminho.isEmpty()) return lista;
    try {
        auto t = abre(caminho, xbase::OpenMode::ReadOnly);
        const uint32_t total = t->recordCount();
        // Record numbers run from 1; the loop stops at the first record it cannot move to.
        for (uint32_t r = 1; r <= total; ++r) {
            if (!t->goTo(r)) break;
            RegistroAuditoria a;
            const std::string data = t->getText("DATA");
            a.data = QDate::fromString(QString::fromStdString(data), Qt::ISODate);
            // Once a date bound is set, rows whose date does not parse are dropped as well.
            if (f.de.isValid() && (!a.data.isValid() || a.data < f.de)) continue;
            if (f.ate.isValid() && (!a.data.isValid() || a.data > f.ate)) continue;
            a.ticket = texto(*t, "TICKET");
            // Ticket filter ignores leading zeros on both sides: filter "42" matches a stored
            // "000042".
            if (!f.ticket.trimmed().isEmpty() && semZeros(a.ticket) != semZeros(f.ticket)) continue;
            a.usuario = texto(*t, "USUARIO");
            // The user filter is trimmed and compared without regard to letter case.
            if (!f.usuario.trimmed().isEmpty() &&
                a.usuario.compare(f.usuario.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            a.sequencia = QString::fromStdString(t->getText("SEQ")).toLongLong();
            a.hora = texto(*t, "HORA");
            a.estacao = texto(*t, "ESTACAO");
            a.evento = texto(*t, "EVENTO");
            a.placa = texto(*t, "PLACA");
            a.antes = texto(*t, "ANTES");
            a.depois = texto(*t, "DEPOIS");
            lista << a;
        }
    } catch (const std::exception& e) {
        return Falha::em(caminho, QString::fromUtf8(e.what()));
    }
    return lista;
}

Resultado<VerificacaoAuditoria> Auditoria::verifica() const {
    VerificacaoAuditoria v;
    const QString caminho = arquivo();
    // No trail file gives the default-constructed result rather than an error.
    if (caminho.isEmpty()) return v;
    try {
        auto t = abre(caminho, xbase::OpenMode::ReadOnly);
        const xbase::ChainReport r = xbase::verifyChain(*t);
        v.registros = r.records;
        // The failing record number, its sequence and the reason are filled only when the chain
        // reports a break.
        if (r.broken) {
            v.integra = false;
            v.registro = r.broken->recno;
            v.sequencia = r.broken->sequence;
            v.motivo = QString::fromStdString(r.broken->reason);
        }
    } catch (const std::exception& e) {
        return Falha::em(caminho, QString::fromUtf8(e.what()));
    }
    return v;
}

// One "NAME=value" line per field with trailing spaces removed, e.g. "PLACA=ABC1234"; it stops at
// the shorter of the name and value lists.
QString linhasRegistro(DbfTable& tabela) {
    const QStringList nomes = tabela.nomesCampos();
    const QStringList valores = tabela.valores();
    QStringList linhas;
    for (int i = 0; i < nomes.size() && i < valores.size(); ++i) {
        QString v = valores[i];
        while (v.endsWith(QLatin1Char(' '))) v.chop(1);
        linhas << nomes[i] + QLatin1Char('=') + v;
    }
    return linhas.join(QLatin1Char('\n'));
}

// Compares line by line by position: antes "A=1\nB=2" and depois "A=1\nB=3" give ("B=2", "B=3"); a
// line missing on one side only appears in the other list.
std::pair<QString, QString> diferencas(const QString& antes, const QString& depois) {
    const QStringList a = antes.split(QLatin1Char('\n')), d = depois.split(QLatin1Char('\n'));
    QStringList saiu, entrou;
    for (int i = 0; i < std::max(a.size(), d.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QString(), y = i < d.size() ? d[i] : QString();
        if (x == y) continue;
        if (!x.isEmpty()) saiu << x;
        if (!y.isEmpty()) entrou << y;
    }
    return {saiu.join(QLatin1Char('\n')), entrou.join(QLatin1Char('\n'))};
}

// The caller is never told of a failure: it is only logged to the qx.workflow.auditoria category.
void registraAuditoria(TDM& dm, EventoAuditoria evento, const QString& ticket, const QString& placa,
                       const QString& antes, const QString& depois) {
    Auditoria a(dm.DiretorioDados);
    if (auto r = a.registra(dm.clock().now(), dm.usuarioLogado(), evento, ticket, placa, antes, depois); !r)
        qCWarning(lcAuditoria) << "trilha de auditoria não gravada:" << r.erro();
}

}  // namespace qx
