/*
 * Keeps a journal file of two fixed 4096-byte slots. Each mark turns the current JSON object into
 * compact text, adds a header line with a marker, a sequence number, a SHA-1 hex check and the
 * text length, and writes it into slot (seq % 2), then calls fdatasync. abre opens the descriptor
 * lazily and takes the highest valid sequence from both slots, so the next write overwrites the
 * older slot. inicia, marca and conclui change m_atual and then call grava. pendente reads the
 * file on its own, without m_fd, and returns the newest valid slot's object when it is not empty.
 */
#include "workflow/diariogravacao.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace qx {

namespace {

// Each slot's size; grava refuses a framed mark longer than this.
constexpr qint64 kSlot = 4096;
// One counter for every journal in the process; relaxed ordering is enough because it is only
// counted.
std::atomic<quint64> g_sincronizacoes{0};
const QByteArray kMarca("QXDIARIO1");

// The hash covers the sequence as well as the text, so a slot whose header sequence and text do
// not belong together fails the check.
QByteArray verificacao(quint64 seq, const QByteArray& texto) {
    return QCryptographicHash::hash(QByteArray::number(seq) + '\n' + texto, QCryptographicHash::Sha1).toHex();
}

// One slot: "QXDIARIO1 <seq> <check> <length>\n<json>"; nullopt when torn or empty.
std::optional<std::pair<quint64, QByteArray>> leSlot(const QByteArray& slot) {
    // A slot that is all zeros (new file, never written) has no newline and counts as empty; the
    // zero padding after the text is ignored because the length field bounds it.
    const int fim = slot.indexOf('\n');
    if (fim < 0) return std::nullopt;
    const QList<QByteArray> cab = slot.left(fim).split(' ');
    if (cab.size() != 4 || cab[0] != kMarca) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const quint64 seq = cab[1].toULongLong(&ok1);
    const int tamanho = cab[3].toInt(&ok2);
    // The stated length must fit in the bytes actually read, so a short read or a cut-off slot is
    // rejected.
    if (!ok1 || !ok2 || tamanho < 0 || fim + 1 + tamanho > slot.size()) return std::nullopt;
    const QByteArray texto = slot.mid(fim + 1, tamanho);
    if (verificacao(seq, texto) != cab[2]) return std::nullopt;
    return std::make_pair(seq, texto);
}

QString erroSistema(const char* passo) {
    return QStringLiteral("%1: %2").arg(QLatin1String(passo), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

DiarioGravacao::~DiarioGravacao() {
    if (m_fd >= 0) ::close(m_fd);
}

quint64 DiarioGravacao::sincronizacoes() { return g_sincronizacoes.load(std::memory_order_relaxed); }

QString DiarioGravacao::arquivoDaEstacao(const QString& iniPath) {
    const QDir pasta = iniPath.isEmpty() ? QDir::temp() : QFileInfo(iniPath).absoluteDir();
    return pasta.filePath(QStringLiteral("gravacao.diario"));
}

Sucesso DiarioGravacao::abre() {
    if (m_fd >= 0) return {};
    const bool existia = QFile::exists(m_arquivo);
    // 0600 keeps the file to its owner; O_CLOEXEC keeps the descriptor out of child processes.
    m_fd = ::open(QFile::encodeName(m_arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return Falha::em(m_arquivo, erroSistema("open"));
    if (!existia) {
        // The new name itself must survive a power cut.
        const int dir = ::open(QFile::encodeName(QFileInfo(m_arquivo).absolutePath()).constData(), O_RDONLY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    // Example: the slots hold 6 and 7, so m_sequencia becomes 7 and the next mark, 8, goes to slot
    // 0, leaving 7 readable until 8 is synced.
    for (qint64 i = 0; i < 2; ++i) {
        QByteArray slot(kSlot, '\0');
        const ssize_t n = ::pread(m_fd, slot.data(), kSlot, off_t(i * kSlot));
        // A new or shorter file gives 0 bytes for a slot, which is skipped.
        if (n <= 0) continue;
        slot.truncate(n);
        if (const auto lido = leSlot(slot)) m_sequencia = std::max(m_sequencia, lido->first);
    }
    return {};
}

Sucesso DiarioGravacao::grava() {
    if (auto r = abre(); !r) return r;
    // An empty object writes empty text, the "save ended" mark that pendente reports as nothing.
    const QByteArray texto =
        m_atual.isEmpty() ? QByteArray() : QJsonDocument(m_atual).toJson(QJsonDocument::Compact);
    const quint64 seq = m_sequencia + 1;
    QByteArray slot = kMarca + ' ' + QByteArray::number(seq) + ' ' + verificacao(seq, texto) + ' ' +
                      QByteArray::number(texto.size()) + '\n' + texto;
    if (slot.size() > kSlot) return Falha::em(m_arquivo, QStringLiteral("registro do diário grande demais"));
    slot.append(QByteArray(kSlot - slot.size(), '\0'));
    // Only a complete slot counts; a partial write is a failure, and m_sequencia stays put.
    if (::pwrite(m_fd, slot.constData(), size_t(kSlot), off_t((seq % 2) * kSlot)) != kSlot)
        return Falha::em(m_arquivo, erroSistema("write"));
    if (::fdatasync(m_fd) != 0) return Falha::em(m_arquivo, erroSistema("fdatasync"));
    g_sincronizacoes.fetch_add(1, std::memory_order_relaxed);
    // Advanced only after the sync succeeds, so after any failure the retry writes the same
    // sequence into the same slot, never over the last good mark.
    m_sequencia = seq;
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
    return grava();
}

std::optional<QJsonObject> DiarioGravacao::pendente() const {
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<std::pair<quint64, QByteArray>> novo;
    for (int i = 0; i < 2; ++i) {
        f.seek(i * kSlot);
        const auto lido = leSlot(f.read(kSlot));
        if (lido && (!novo || lido->first > novo->first)) novo = lido;
    }
    // No valid slot, or a newest mark with empty text, means no unfinished save.
    if (!novo || novo->second.isEmpty()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(novo->second);
    if (!doc.isObject() || doc.object().isEmpty()) return std::nullopt;
    return doc.object();
}

}  // namespace qx
